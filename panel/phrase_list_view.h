#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVector>
#include <QWidget>

class QLineEdit;
class QListView;

namespace virelo {

// Every phrase the engine knows with where it comes from, filtered by what is typed above it.
// The view asks only for the rows it shows, so the list costs little whatever its length.
class PhraseListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;
  // The engine's description, one phrase a line: the phrase, a tab, the origin.
  void setDescription(const QString& description);
  void setFilter(const QString& filter);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  void refilter();

  struct Row {
    QString phrase;
    QString origin;
  };
  QString description_;
  QVector<Row> rows_;
  QString filter_;
  QVector<int> shown_;
};

class PhraseListView : public QWidget {
  Q_OBJECT

 public:
  explicit PhraseListView(QWidget* parent = nullptr);
  // Reads the engine's phrases again; an unchanged list keeps its place and filter.
  void reload();

 private:
  QLineEdit* filter_ = nullptr;
  QListView* list_ = nullptr;
  PhraseListModel* model_ = nullptr;
};

}  // namespace virelo
