#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

namespace virelo {

// One release named by an update feed.
struct AppcastItem {
  QVersionNumber version;
  QString versionText;  // as the feed shows it to people
  QUrl downloadUrl;     // a web address, never anything that would run
};

// The newest usable item of an appcast (an RSS feed whose items carry a sparkle:version and an
// enclosure or a link). An item counts when its version starts with a number and its address is
// http or https (and at most 2000 characters long); enclosures meant for another system are
// passed over. Version texts longer than
// 64 characters or with characters no version uses count as missing. False, with a text for
// people, when the feed is not well-formed XML or names no usable item.
bool readAppcast(const QByteArray& feed, AppcastItem& newest, QString* error = nullptr);

// Whether version is newer than installed, component by component (0.10.0 is newer than 0.9.0);
// a text that does not start with a number is never newer.
bool isNewerVersion(const QString& version, const QString& installed);

}  // namespace virelo
