/*
 * Finds the newest usable release in an update feed and compares version texts. readAppcast walks
 * the XML and hands each item to readItem, which gathers a version and an address and checks them
 * through versionText and webAddress. An item lacking either is dropped, and the highest version
 * is kept. The caller's result is written only after the whole feed has parsed.
 */
#include "panel/appcast.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <optional>

namespace virelo {

namespace {

const QString kSparkle = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

// An address is shown in the notice, so it is held to a length any real download address keeps.
QUrl webAddress(QStringView text) {
  constexpr qsizetype kMaxAddressLength = 2000;
  if (text.trimmed().size() > kMaxAddressLength) return {};
  // Strict mode rejects malformed addresses that the tolerant default would repair. QUrl
  // lowercases the scheme, so HTTPS passes the check below too.
  const QUrl url(text.trimmed().toString(), QUrl::StrictMode);
  const QString scheme = url.scheme();
  if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http")) return {};
  return url;
}

// A version as feeds write them: short, of letters, digits and the marks between them. Anything
// else (markup, a text meant to freeze the window) is no version.
QString versionText(const QString& text) {
  constexpr qsizetype kMaxVersionLength = 64;
  const QString trimmed = text.trimmed();
  if (trimmed.size() > kMaxVersionLength) return {};
  for (const QChar c : trimmed) {
    const bool allowed = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                         c == u'.' || c == u'-' || c == u'+' || c == u'_' || c == u'~' || c == u' ';
    if (!allowed) return {};
  }
  return trimmed;
}

// Missing components count as zeros, so 1.0 and 1.0.0 are the same version.
int compareVersions(const QVersionNumber& a, const QVersionNumber& b) {
  // Qt ranks the longer number higher when the shared parts are equal, so trailing zeros are
  // stripped first.
  return QVersionNumber::compare(a.normalized(), b.normalized());
}

// What one <item> says; the reader stands on its start element and ends on its end element.
std::optional<AppcastItem> readItem(QXmlStreamReader& reader) {
  QString version, shortVersion;
  QUrl enclosure, link;
  // The loop ends at the item's own end element. Each branch must therefore consume its child
  // completely, or the loop would stop at the wrong end tag.
  while (reader.readNextStartElement()) {
    const bool sparkle = reader.namespaceUri() == kSparkle;
    if (reader.name() == u"enclosure" && reader.namespaceUri().isEmpty()) {
      const QXmlStreamAttributes attributes = reader.attributes();
      const QStringView os = attributes.value(kSparkle, QStringLiteral("os"));
      // An enclosure that names no system is taken as fitting. With several fitting ones, the last
      // sets the address.
      if (os.isEmpty() || os == u"linux") {
        enclosure = webAddress(attributes.value(QStringLiteral("url")));
        // Checked for presence, so that an enclosure without the attribute does not erase a
        // version read from a child element.
        if (attributes.hasAttribute(kSparkle, QStringLiteral("version"))) {
          version = attributes.value(kSparkle, QStringLiteral("version")).toString();
        }
        if (attributes.hasAttribute(kSparkle, QStringLiteral("shortVersionString"))) {
          shortVersion = attributes.value(kSparkle, QStringLiteral("shortVersionString")).toString();
        }
      }
      reader.skipCurrentElement();
    } else if (sparkle && reader.name() == u"version") {
      // A nested element in here raises a reader error, which makes readAppcast refuse the whole
      // feed.
      version = reader.readElementText();
    } else if (sparkle && reader.name() == u"shortVersionString") {
      shortVersion = reader.readElementText();
    } else if (reader.name() == u"link" && reader.namespaceUri().isEmpty()) {
      link = webAddress(reader.readElementText());
    } else {
      reader.skipCurrentElement();
    }
  }
  version = versionText(version);
  shortVersion = versionText(shortVersion);
  AppcastItem item;
  // Only the leading number is compared: 1.2.3-beta reads as 1.2.3 and so equals the release
  // 1.2.3.
  item.version = QVersionNumber::fromString(version);
  item.versionText = shortVersion.isEmpty() ? version : shortVersion;
  // The link is used when no enclosure fitted or its address was refused, whichever came first in
  // the item.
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
      // Strictly greater, so of two equal versions the one earlier in the feed stays.
      if (item && (!best || compareVersions(item->version, best->version) > 0)) best = item;
    }
  }
  // Checked before best: a feed cut off halfway fails even if a usable item was already found.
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
  // An installed text without a leading number has no components, so a candidate such as 1.0
  // counts as newer.
  return !candidate.isNull() &&
         compareVersions(candidate, QVersionNumber::fromString(installed.trimmed())) > 0;
}

}  // namespace virelo
