/*
 * Turns the engine's phrase text into a searchable list. reload() passes the text to the model,
 * which splits it into rows, and typing in the field sets the model's filter. Both paths end in
 * refilter(), which rebuilds the list of row numbers that rowCount() and data() answer from.
 */
#include "panel/phrase_list_view.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include "engine/core/control_api.h"

namespace virelo {

namespace {

QString translated(const char* text) { return QCoreApplication::translate("PhraseListView", text); }

}  // namespace

void PhraseListModel::setDescription(const QString& description) {
  // A reset would lose the view's selection and scroll position, so an unchanged text ends here.
  if (description == description_) return;
  beginResetModel();
  description_ = description;
  rows_.clear();
  // The pieces are views into description_, so it is assigned first; each row then copies its own
  // part.
  for (const QStringView line : QStringView(description_).split(u'\n', Qt::SkipEmptyParts)) {
    const qsizetype tab = line.indexOf(u'\t');
    // Only the first tab divides: "a", tab, "b", tab, "c" gives the phrase "a" and an origin that
    // keeps the second tab. A line without a tab has an empty origin.
    rows_.append(tab < 0 ? Row{line.toString(), QString()} : Row{line.left(tab).toString(), line.mid(tab + 1).toString()});
  }
  refilter();
  endResetModel();
}

void PhraseListModel::setFilter(const QString& filter) {
  beginResetModel();
  filter_ = filter.trimmed();
  refilter();
  endResetModel();
}

// Holds positions in rows_, not copies: if rows 0 and 2 match, shown_ is [0, 2] and the view's row
// 1 is rows_[2]. Callers wrap it in a model reset, as the row count may change.
void PhraseListModel::refilter() {
  shown_.clear();
  for (int row = 0; row < rows_.size(); ++row) {
    if (filter_.isEmpty() || rows_[row].phrase.contains(filter_, Qt::CaseInsensitive) ||
        rows_[row].origin.contains(filter_, Qt::CaseInsensitive)) {
      shown_.append(row);
    }
  }
}

// A flat list: no row has children.
int PhraseListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_.size(); }

QVariant PhraseListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= shown_.size()) return {};
  const Row& row = rows_[shown_[index.row()]];
  return translated("„%1” — %2").arg(row.phrase, row.origin);
}

PhraseListView::PhraseListView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  filter_ = new QLineEdit;
  filter_->setPlaceholderText(translated("Szukaj frazy…"));
  filter_->setAccessibleName(translated("Szukaj frazy"));
  filter_->setClearButtonEnabled(true);
  model_ = new PhraseListModel(this);
  list_ = new QListView;
  list_->setAccessibleName(translated("Wszystkie frazy"));
  // Lets the view measure one row for all, which keeps long lists quick.
  list_->setUniformItemSizes(true);
  list_->setModel(model_);
  list_->setMinimumHeight(140);
  layout->addWidget(filter_);
  layout->addWidget(list_, 1);
  connect(filter_, &QLineEdit::textChanged, model_, &PhraseListModel::setFilter);
}

void PhraseListView::reload() { model_->setDescription(QString::fromUtf16(OverlayVoicePhrases())); }

}  // namespace virelo
