#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QVariantMap>

#include "Support/OutsidePrograms.h"
#include "Support/SignedApplicationFolder.h"
#include "Support/TestSupport.h"
#include "Utility/Files/ApplicationSignature.h"
#include "XCAF/XBinaryPropertyList.h"

namespace
{
using namespace TestSupport;
using Step = ApplicationSignature::Step;
namespace Signed = SignedApplicationFolder;

QByteArray Plist(const QVariantMap& map)
{
    return XBinaryPropertyList::Write(map).value();
}

const QByteArray kDigest(32, 'a');
} // namespace

TEST(ApplicationSignature, ManifestRefusesUnsafeEntries)
{
    struct Case
    {
        const char* name;
        QVariantMap map;
        bool accepted;
    };
    const Case cases[] = {
        {"plain files and an inside link",
         {{"bin/a", kDigest}, {"share/b", kDigest}, {"bin/l", QString("../share/b")}},
         true},
        {"parent component", {{"../x", kDigest}}, false},
        {"parent inside", {{"bin/../../x", kDigest}}, false},
        {"absolute", {{"/etc/passwd", kDigest}}, false},
        {"empty component", {{"bin//a", kDigest}}, false},
        {"dot component", {{"./a", kDigest}}, false},
        {"the signature itself", {{"Contents/CodeSignature.sig", kDigest}}, false},
        {"the manifest itself", {{"Contents/CodeSignature.plist", kDigest}}, false},
        {"an item beneath a file", {{"a", kDigest}, {"a/b", kDigest}}, false},
        {"an item beneath a link", {{"a", QString("share")}, {"a/b", kDigest}, {"share/c", kDigest}}, false},
        {"digest of the wrong size", {{"a", QByteArray(31, 'a')}}, false},
        {"a number", {{"a", qint64(3)}}, false},
        {"link to an absolute path", {{"etc", QString("/etc")}}, false},
        {"link climbing out", {{"bin/x", QString("../../x")}}, false},
        {"link climbing out from the top", {{"x", QString("..")}}, false},
        {"link to the top itself", {{"bin/top", QString("..")}, {"share/b", kDigest}}, true},
        {"link whose climb passes through a link",
         {{"a/b/l", QString("../..")}, {"m", QString("a/b/l/..")}},
         false},
        {"link ending in a link", {{"a/l", QString("../b")}, {"b", QString("c")}, {"c", kDigest}}, true},
        {"empty link target", {{"l", QString("")}}, false},
        {"nothing listed", {}, false},
    };
    for (const Case& c : cases)
    {
        const QVResult<ApplicationSignature::Manifest> manifest = ApplicationSignature::ParseManifest(Plist(c.map));
        EXPECT_EQ(manifest.ok(), c.accepted) << c.name << (manifest.ok() ? "" : qPrintable(": " + manifest.error()));
    }
    EXPECT_FALSE(ApplicationSignature::ParseManifest("bplist00 not really").ok());
    EXPECT_FALSE(ApplicationSignature::ParseManifest(XBinaryPropertyList::Write(QVariantList{kDigest}).value()).ok());
}

TEST(ApplicationSignature, FolderChecks)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString& folder)> afterSigning;
        std::optional<Step> step;
        int status = 0;
        std::function<void(const QString& folder)> beforeSigning = {};
        int key = 0;
    };
    const auto write = [](const char* relative, const QByteArray& bytes) {
        return [=](const QString& folder) { ASSERT_TRUE(WriteFile(folder + "/" + relative, bytes)); };
    };
    const auto link = [](const char* relative, const char* target) {
        return [=](const QString& folder) { ASSERT_TRUE(QFile::link(target, folder + "/" + relative)); };
    };
    const auto none = [](const QString&) {};
    const Case cases[] = {
        {"untouched", none, std::nullopt},
        {"signed by another key", none, Step::Validity, 21, none, 1},
        {"changed file", write("bin/quavrel-engine", "#!/bin/sh\necho evil\n"), Step::Validity, 22},
        {"extra file", write("bin/extra", "x"), Step::Validity, 24},
        {"extra file beside the signature", write("Contents/other", "x"), Step::Validity, 24},
        {"extra empty folder", [](const QString& f) { ASSERT_TRUE(QDir(f).mkdir("empty")); }, Step::Validity, 24},
        {"missing file", [](const QString& f) { ASSERT_TRUE(QFile::remove(f + "/share/quavrel/readme.txt")); },
         Step::Validity, 23},
        {"file swapped for a link to the same bytes",
         [](const QString& f) {
             ASSERT_TRUE(QFile::rename(f + "/bin/quavrel-engine", f + "/../engine-copy"));
             ASSERT_TRUE(QFile::link(f + "/../engine-copy", f + "/bin/quavrel-engine"));
         },
         Step::Validity, 26},
        {"folder swapped for a link to a copy",
         [](const QString& f) {
             ASSERT_TRUE(QDir().rename(f + "/share", f + "/../share-copy"));
             ASSERT_TRUE(QFile::link(f + "/../share-copy", f + "/share"));
         },
         Step::Validity, 24},
        {"link retargeted",
         [](const QString& f) {
             ASSERT_TRUE(QFile::remove(f + "/bin/readme"));
             ASSERT_TRUE(QFile::link("/etc/passwd", f + "/bin/readme"));
         },
         Step::Validity, 25},
        {"a pipe in place of a file",
         [](const QString& f) {
             ASSERT_TRUE(QFile::remove(f + "/share/quavrel/readme.txt"));
             ASSERT_EQ(::mkfifo(QFile::encodeName(f + "/share/quavrel/readme.txt").constData(), 0600), 0);
         },
         Step::Validity, 26},
        {"signed link to /etc", none, Step::Manifest, 13, link("share/etc", "/etc")},
        {"signed link leaving the folder", none, Step::Manifest, 13, link("bin/up", "../../outside")},
        {"truncated signature", write("Contents/CodeSignature.sig", "short"), Step::Validity, 20},
        {"missing manifest", [](const QString& f) { ASSERT_TRUE(QFile::remove(f + "/Contents/CodeSignature.plist")); },
         Step::Manifest, 11},
        {"damaged manifest", write("Contents/CodeSignature.plist", "bplist00garbage"), Step::Manifest, 13},
        {"manifest swapped for a link",
         [](const QString& f) {
             ASSERT_TRUE(QFile::rename(f + "/Contents/CodeSignature.plist", f + "/../manifest-copy"));
             ASSERT_TRUE(QFile::link(f + "/../manifest-copy", f + "/Contents/CodeSignature.plist"));
         },
         Step::Manifest, 11},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString base = TestRoot() + QString("/case-%1").arg(index++);
        const QString folder = base + "/Quavrel.app";
        ASSERT_TRUE(Signed::Make(folder));
        if (c.beforeSigning)
            c.beforeSigning(folder);
        ASSERT_TRUE(Signed::Sign(folder, c.key));
        c.afterSigning(folder);
        const std::optional<ApplicationSignature::Refusal> refusal =
            ApplicationSignature::Verify(folder, Signed::PublicKey(0));
        if (!c.step)
        {
            EXPECT_FALSE(refusal) << qPrintable(refusal->reason);
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->step, *c.step) << qPrintable(refusal->reason);
        EXPECT_EQ(refusal->status, c.status) << qPrintable(refusal->reason);
    }
}

TEST(ApplicationSignature, KeyChecks)
{
    const QString folder = TestRoot() + "/keys/Quavrel.app";
    ASSERT_TRUE(Signed::Make(folder));
    ASSERT_TRUE(Signed::Sign(folder));
    const QString rsa = TestRoot() + "/rsa.pem";
    ASSERT_TRUE(Signed::Run(OutsideProgram("openssl"), {"genpkey", "-algorithm", "rsa", "-pkeyopt", "rsa_keygen_bits:1024", "-out", rsa}));
    ASSERT_TRUE(Signed::Run(OutsideProgram("openssl"), {"pkey", "-in", rsa, "-pubout", "-out", rsa + ".pub"}));

    auto refusal = ApplicationSignature::Verify(folder, ReadFile(rsa + ".pub"));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->step, Step::Key);
    EXPECT_EQ(refusal->status, 2);
    for (const QByteArray& bad : {QByteArray(), QByteArray("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n")})
    {
        refusal = ApplicationSignature::Verify(folder, bad);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->step, Step::Key);
    }
    // The key the folder carries is what the next update is checked with.
    EXPECT_FALSE(ApplicationSignature::VerifyWithKeyFile(folder, folder + "/" + ApplicationSignature::kPublicKeyPath));
    refusal = ApplicationSignature::VerifyWithKeyFile(folder, folder + "/no-such-key.pem");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->step, Step::Key);
}
