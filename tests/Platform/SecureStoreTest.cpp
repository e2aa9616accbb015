/*
 * Runs the secret stores through one shared contract, then checks what the file-backed store
 * leaves on disk. checkContract runs the same sequence against the in-memory and the file store:
 * reads of unknown entries, overwrites, separation by service and account, non-ASCII and empty
 * values, and deletion by setting nullopt. The file tests add persistence across instances on one
 * folder, private file modes, and file names and bytes that reveal neither the secret nor the
 * account. They also check that item files are bound to their own entry. SecretBox is tested on
 * its own: open succeeds only with the same key file and the same context.
 */
#include "Platform/Files.h"
#include "Platform/SecureStore.h"
#include "Support/Kit/TemporaryFolder.h"
#include "FileMode.h"

#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Platform;

namespace {
// Both stores keep the same contract.
void checkContract(SecureStore& store)
{
    const QString service = "com.quorvel.daduzed.session";
    EXPECT_EQ(store.text(service, "17"), std::nullopt);
    // Writing twice under one service and account keeps only the last value, and a different
    // account or service reads as absent.
    store.set(QString("token-1"), service, "17");
    store.set(QString("token-2"), service, "17");
    EXPECT_EQ(store.text(service, "17"), QString("token-2"));
    EXPECT_EQ(store.text(service, "18"), std::nullopt);
    EXPECT_EQ(store.text("other", "17"), std::nullopt);
    store.set(QString("😂 é"), "kDeviceUIDKey", "kDeviceUIDKey");
    EXPECT_EQ(store.text("kDeviceUIDKey", "kDeviceUIDKey"), QString("😂 é"));
    // An empty string is a stored value distinct from absence, so it reads back as an empty
    // QString, not nullopt.
    store.set(QString(""), "s", "empty");
    EXPECT_EQ(store.text("s", "empty"), QString(""));
    store.set(std::nullopt, service, "17");
    EXPECT_EQ(store.text(service, "17"), std::nullopt);
    // Deleting an entry that was never stored must complete without failing.
    store.set(std::nullopt, service, "never-stored");
}
} // namespace

TEST(SecureStore, MemoryStoreKeepsTheContract)
{
    MemorySecureStore store;
    checkContract(store);
}

TEST(SecureStore, FileStoreKeepsTheContractAcrossInstances)
{
    TestKit::TemporaryFolder root;
    FileSecureStore store(root.filePath("Keychain"));
    checkContract(store);
    store.set(QString("kept"), "svc", "acct");
    FileSecureStore later(root.filePath("Keychain"));
    EXPECT_EQ(later.text("svc", "acct"), QString("kept"));
    EXPECT_EQ(later.text("svc", "acct2"), std::nullopt);
}

TEST(SecureStore, NothingReadableOnDisk)
{
    TestKit::TemporaryFolder root;
    const QString folder = root.filePath("Keychain");
    FileSecureStore store(folder);
    const QString secret = "s3cr3t-access-token-value";
    store.set(secret, "com.quorvel.daduzed.session", "account-4711");

    // The folder and every file below it, found recursively and including hidden files, must have
    // the private modes; one set should leave exactly two files.
    EXPECT_EQ(fileMode(folder), privateFolderMode);
    int files = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        EXPECT_EQ(fileMode(path), privateFileMode) << path.toStdString();
        // Neither a file path nor its bytes may contain the service or account text or the
        // secret's UTF-8 bytes, so the store cannot name or fill files with them in the clear.
        EXPECT_FALSE(path.contains("account-4711") || path.contains("session")) << path.toStdString();
        const QByteArray bytes = *Files::read(path);
        EXPECT_FALSE(bytes.contains(secret.toUtf8())) << path.toStdString();
        EXPECT_FALSE(bytes.contains("account-4711")) << path.toStdString();
    }
    EXPECT_EQ(files, 2) << "the key and one item";

    // An item file moved onto another item's name does not open as that item.
    FileSecureStore again(folder);
    // A second instance on the same folder adds one more item; copying the first item's bytes over
    // the second file must leave exactly one of the two entries readable.
    again.set(QString("other"), "svc", "b");
    QDirIterator items(folder + "/items", QDir::Files);
    QStringList names;
    while (items.hasNext())
        names << items.next();
    ASSERT_EQ(names.size(), 2);
    const auto first = *Files::read(names[0]);
    Files::writeAtomically(names[1], first);
    const bool sessionReadable = again.text("com.quorvel.daduzed.session", "account-4711").has_value();
    const bool otherReadable = again.text("svc", "b").has_value();
    EXPECT_NE(sessionReadable, otherReadable) << "exactly the overwritten one is unreadable";
}

TEST(SecretBox, OpensOnlyWithItsKeyAndContext)
{
    TestKit::TemporaryFolder root;
    const auto box = SecretBox::fromKeyFile(root.filePath("keys/key"));
    const auto same = SecretBox::fromKeyFile(root.filePath("keys/key"));
    const auto other = SecretBox::fromKeyFile(root.filePath("other/key"));
    ASSERT_TRUE(box && same && other);

    const QByteArray sealed = box->seal("payload", "ctx");
    EXPECT_EQ(same->open(sealed, "ctx"), QByteArray("payload"));
    EXPECT_EQ(box->open(sealed, "other ctx"), std::nullopt);
    EXPECT_EQ(other->open(sealed, "ctx"), std::nullopt);
    QByteArray tampered = sealed;
    // Flipping one bit of the sealed bytes must make open fail, and so must input too short to be
    // sealed output; an empty payload with an empty context still opens to an empty QByteArray.
    tampered[14] = char(tampered[14] ^ 1);
    EXPECT_EQ(box->open(tampered, "ctx"), std::nullopt);
    EXPECT_EQ(box->open("short", "ctx"), std::nullopt);
    EXPECT_EQ(box->open(box->seal({}), {}), QByteArray());
    EXPECT_NE(box->seal("payload", "ctx"), sealed) << "a fresh nonce each time";

    // A key file whose content is not a usable key makes fromKeyFile return an empty result
    // instead of a box.
    Files::writeAtomically(root.filePath("bad/key"), "too short");
    EXPECT_FALSE(SecretBox::fromKeyFile(root.filePath("bad/key")));
}
