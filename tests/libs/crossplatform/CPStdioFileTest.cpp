/*
 * Pins down what the stdio file classes answer for ordinary, missing, closed and non-regular
 * files, and how an atomic write behaves when it fails. CPReadFile and CPWriteFile each work in
 * one direction, while a plain CPStdioFile does not open and serves for questions about a path,
 * such as exists and remove. Failures are reported through return values, so the cases check those
 * along with the state of the disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "CPBinaryOutputStream.h"
#include "CPStdioFile.h"
#include "TestFolder.h"

TEST(StdioFile, PlainFileNeverOpens) {
    TestFolder dir;
    dir.write("a.bin", "abc");
    CPStdioFile file(dir.file("a.bin"));
    EXPECT_FALSE(file.open());
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.path(), dir.file("a.bin"));
    EXPECT_TRUE(file.exists());
}

TEST(StdioFile, EmptyPathFailsWithoutTouchingTheDisk) {
    CPReadFile reader("");
    CPWriteFile writer("");
    EXPECT_FALSE(reader.open());
    EXPECT_FALSE(writer.open());
    EXPECT_FALSE(reader.exists());
    EXPECT_FALSE(reader.remove());
}

TEST(StdioFile, WriteThenReadBack) {
    TestFolder dir;
    CPWriteFile writer(dir.file("x.bin"));
    ASSERT_TRUE(writer.open());
    EXPECT_EQ(writer.write("0123456789", 10), 10);
    // Reading from a file opened for writing gives 0 bytes, with or without a buffer.
    EXPECT_EQ(writer.read(nullptr, 1), 0);
    char scratch[4];
    EXPECT_EQ(writer.read(scratch, 4), 0);
    EXPECT_TRUE(writer.flush());
    // Closing hands the buffered bytes to the system, so the reader below finds all ten.
    EXPECT_TRUE(writer.close());

    CPReadFile reader(dir.file("x.bin"));
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.write("zz", 2), 0);
    ASSERT_TRUE(reader.seek(3));
    EXPECT_EQ(reader.size(), 10);
    EXPECT_EQ(reader.tell(), 3) << "size leaves the position where it was";
    // Zeroed so that the bytes read are followed by a terminator for the string comparison.
    char buffer[16] = {};
    // From position 3 of 10 only 7 bytes remain. Asking for 16 runs into the end and sets the
    // end-of-file indicator that the next checks depend on.
    EXPECT_EQ(reader.read(buffer, 16), 7);
    EXPECT_STREQ(buffer, "3456789");
    EXPECT_TRUE(reader.eof());
    EXPECT_FALSE(reader.skip(1)) << "skip forward fails once the end-of-file indicator is set";
    EXPECT_TRUE(reader.skip(-2));
    EXPECT_TRUE(reader.seekFromEnd(-1));
    EXPECT_EQ(reader.read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], '9');
}

TEST(StdioFile, ReadingAcceptsRegularFilesOnly) {
    TestFolder dir;
    // On Linux fopen can open a folder for reading and only the later read fails, so the type must
    // be checked when opening.
    std::filesystem::create_directory(dir.file("folder"));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    CPReadFile folder(dir.file("folder"));
    EXPECT_FALSE(folder.open());
    EXPECT_FALSE(folder.exists());
    CPReadFile fifo(dir.file("fifo")); // must not block
    EXPECT_FALSE(fifo.open());
    EXPECT_FALSE(fifo.exists());
}

TEST(StdioFile, ExistsAndRemove) {
    TestFolder dir;
    CPStdioFile missing(dir.file("missing"));
    EXPECT_FALSE(missing.exists());
    EXPECT_FALSE(missing.remove());
    dir.write("here", "1");
    CPStdioFile here(dir.file("here"));
    EXPECT_TRUE(here.exists());
    EXPECT_TRUE(here.remove());
    EXPECT_FALSE(here.exists());
    // The folder is empty on purpose: the C function remove would delete an empty folder.
    std::filesystem::create_directory(dir.file("sub"));
    CPStdioFile sub(dir.file("sub"));
    EXPECT_FALSE(sub.remove()) << "never removes a folder";
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("sub")));
}

// Existing here means being readable, not merely having a directory entry. Root ignores the
// permission bits, so the case is skipped for it.
TEST(StdioFile, UnreadableFileDoesNotExist) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TestFolder dir;
    dir.write("secret", "x");
    ::chmod(dir.file("secret").c_str(), 0);
    EXPECT_FALSE(CPStdioFile(dir.file("secret")).exists());
}

TEST(StdioFile, ClosedFileAnswersSafely) {
    CPReadFile file("/nonexistent/never");
    EXPECT_FALSE(file.open());
    EXPECT_EQ(file.size(), 0);
    EXPECT_EQ(file.tell(), 0);
    // A file that is not open reports its end, so a loop that reads until the end stops.
    EXPECT_TRUE(file.eof());
    EXPECT_FALSE(file.seek(0));
    EXPECT_FALSE(file.skip(1));
    EXPECT_FALSE(file.flush());
    char buffer[2];
    EXPECT_EQ(file.read(buffer, 2), 0);
}

TEST(StdioFile, BufferedWriteFailuresShowAtSyncAndClose) {
    // A full disk: the write lands in the buffer, the failure shows when the bytes leave it.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    {
        CPWriteFile file("/dev/full");
        ASSERT_TRUE(file.open());
        // Ten bytes fit in the stdio buffer, so the write reports full success although the device
        // cannot store them. The result of close or sync therefore has to be checked too.
        EXPECT_EQ(file.write("0123456789", 10), 10);
        EXPECT_FALSE(file.close());
    }
    CPWriteFile file("/dev/full");
    ASSERT_TRUE(file.open());
    EXPECT_EQ(file.write("0123456789", 10), 10);
    EXPECT_FALSE(file.sync());
}

TEST(StdioFile, AtomicWriteKeepsTheOldFileOnFailure) {
    TestFolder folder;
    const std::string path = folder.file("preset.fxp");
    ASSERT_TRUE(
        writeFileAtomically(path, [](CPBinaryOutputStream& out) { return out.writeBytes("old", 3) == 3; }));
    // A write that fails leaves the old bytes and no temporary file.
    EXPECT_FALSE(writeFileAtomically(path, [](CPBinaryOutputStream& out) {
        out.writeBytes("new", 3);
        // The callback's result decides, not the number of bytes written: three bytes were
        // produced, yet the target keeps "old".
        return false;
    }));
    CPReadFile in(path);
    ASSERT_TRUE(in.open());
    char bytes[8] = {};
    EXPECT_EQ(in.read(bytes, 8), 3);
    EXPECT_STREQ(bytes, "old");
    in.close();
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        (void)entry;
        ++entries;
    }
    // One entry means that only the target itself is left in the folder.
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(
        writeFileAtomically(path, [](CPBinaryOutputStream& out) { return out.writeBytes("new!", 4) == 4; }));
    // The callback would succeed, but the parent folder does not exist and is not created, so the
    // write fails.
    EXPECT_FALSE(
        writeFileAtomically(folder.file("no/such/folder/x"), [](CPBinaryOutputStream&) { return true; }));
}
