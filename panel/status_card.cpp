/*
 * Small builders for the panel's cards and labels. They only set object names and the "role"
 * property, which the application's style sheet can select on, and return widgets without a parent
 * for the caller to place.
 */
#include "panel/status_card.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace virelo {

QFrame* makeStatusCard(const QString& title, const QString& value, const QString& valueRole,
                       QLabel** valueLabel) {
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("Card"));
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(14, 10, 14, 10);
  layout->setSpacing(2);
  auto* caption = new QLabel(title);
  caption->setProperty("role", QStringLiteral("cardTitle"));
  auto* valueText = new QLabel(value);
  // Set before the label is first shown, so its first polish already sees the role. A later change
  // needs a fresh polish, as showEngineStatus does.
  valueText->setProperty("role", valueRole);
  layout->addWidget(caption);
  layout->addWidget(valueText);
  if (valueLabel) *valueLabel = valueText;
  return card;
}

QLabel* makeRoleLabel(const QString& text, const char* role) {
  auto* label = new QLabel(text);
  label->setProperty("role", QString::fromLatin1(role));
  return label;
}

QFrame* makeCard(QWidget* content) {
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("Card"));
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->addWidget(content);
  return card;
}

// The zero margins leave the inset to the card that makeCard puts around this widget; otherwise
// the two would add up.
QWidget* makeCardContent(QVBoxLayout*& layout, int spacing) {
  auto* content = new QWidget;
  layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return content;
}

}  // namespace virelo
