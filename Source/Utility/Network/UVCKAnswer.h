// The update server's answer: text lines that announce the newest version of one channel, where
// to download it, its MD5 digest and release notes. The release channel reads "ReleaseVersion:",
// "ReleaseURL:", "ReleaseMD5:" and notes beginning "]"; the test channel "TestVersion:",
// "TestURL:", "TestMD5:" and notes beginning ">". A "ChangeStatus:" line asks to forget the
// version the user skipped. The answer comes from the network: every part of it is bounded
// and a version that cannot be read is 0, which is never newer.
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUrl>

struct UVCKAnswer
{
    uint32_t version = 0;
    QString downloadURL;
    QString md5;
    QString releaseNotes; // each note followed by a carriage return
    bool changeStatus = false;

    // nullopt when the body is not UTF-8.
    static std::optional<UVCKAnswer> Parse(const QByteArray& body, bool testChannel);
    // Hexadecimal digits in either case; anything else, a text that is not ASCII or one longer
    // than 255 characters, or a number too large for 32 bits, gives 0.
    static uint32_t ParseVersion(QStringView text);
    // Whether the update feed or a download may be fetched from this address: https, or plain
    // http to this machine's loopback addresses only.
    static bool IsSafeAddress(const QUrl& url);
};
