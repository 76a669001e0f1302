#include "panel/appcast.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <optional>

namespace virelo {

namespace {

const QString kSparkle = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

QUrl webAddress(QStringView text) {
  const QUrl url(text.trimmed().toString(), QUrl::StrictMode);
  const QString scheme = url.scheme();
  if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http")) return {};
  return url;
}

// Missing components count as zeros, so 1.0 and 1.0.0 are the same version.
int compareVersions(const QVersionNumber& a, const QVersionNumber& b) {
  return QVersionNumber::compare(a.normalized(), b.normalized());
}

// What one <item> says; the reader stands on its start element and ends on its end element.
std::optional<AppcastItem> readItem(QXmlStreamReader& reader) {
  QString version, shortVersion;
  QUrl enclosure, link;
  while (reader.readNextStartElement()) {
    const bool sparkle = reader.namespaceUri() == kSparkle;
    if (reader.name() == u"enclosure" && reader.namespaceUri().isEmpty()) {
      const QXmlStreamAttributes attributes = reader.attributes();
      const QStringView os = attributes.value(kSparkle, QStringLiteral("os"));
      if (os.isEmpty() || os == u"linux") {
        enclosure = webAddress(attributes.value(QStringLiteral("url")));
        if (attributes.hasAttribute(kSparkle, QStringLiteral("version"))) {
          version = attributes.value(kSparkle, QStringLiteral("version")).toString();
        }
        if (attributes.hasAttribute(kSparkle, QStringLiteral("shortVersionString"))) {
          shortVersion = attributes.value(kSparkle, QStringLiteral("shortVersionString")).toString();
        }
      }
      reader.skipCurrentElement();
    } else if (sparkle && reader.name() == u"version") {
      version = reader.readElementText();
    } else if (sparkle && reader.name() == u"shortVersionString") {
      shortVersion = reader.readElementText();
    } else if (reader.name() == u"link" && reader.namespaceUri().isEmpty()) {
      link = webAddress(reader.readElementText());
    } else {
      reader.skipCurrentElement();
    }
  }
  AppcastItem item;
  item.version = QVersionNumber::fromString(version.trimmed());
  item.versionText = shortVersion.trimmed().isEmpty() ? version.trimmed() : shortVersion.trimmed();
  item.downloadUrl = enclosure.isEmpty() ? link : enclosure;
  if (item.version.isNull() || item.downloadUrl.isEmpty()) return std::nullopt;
  return item;
}

}  // namespace

bool readAppcast(const QByteArray& feed, AppcastItem& newest, QString* error) {
  QXmlStreamReader reader(feed);
  std::optional<AppcastItem> best;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == u"item" && reader.namespaceUri().isEmpty()) {
      const std::optional<AppcastItem> item = readItem(reader);
      if (item && (!best || compareVersions(item->version, best->version) > 0)) best = item;
    }
  }
  if (reader.hasError()) {
    if (error) {
      *error = QCoreApplication::translate("Appcast", "Kanał aktualizacji jest uszkodzony (wiersz %1: %2).")
                   .arg(QString::number(reader.lineNumber()), reader.errorString());
    }
    return false;
  }
  if (!best) {
    if (error)
      *error = QCoreApplication::translate("Appcast", "Kanał aktualizacji nie podaje żadnej wersji.");
    return false;
  }
  newest = *best;
  return true;
}

bool isNewerVersion(const QString& version, const QString& installed) {
  const QVersionNumber candidate = QVersionNumber::fromString(version.trimmed());
  return !candidate.isNull() &&
         compareVersions(candidate, QVersionNumber::fromString(installed.trimmed())) > 0;
}

}  // namespace virelo
