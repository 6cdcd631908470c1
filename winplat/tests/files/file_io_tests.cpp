// Reading, writing, the file pointer and the size of a file handle.
#include <cstring>

#include "files_fixture.h"

class FileIoTest : public FilesTest {};

TEST_F(FileIoTest, ReadsAndWritesFollowTheFilePointer) {
  Closer h{open(u"C:\\Work\\io.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW)};
  ASSERT_NE(h.h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h.h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(SetFilePointer(h.h, 2, nullptr, FILE_BEGIN), 2u);
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(h.h, buf, 3, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "234");
  EXPECT_EQ(SetFilePointer(h.h, -1, nullptr, FILE_CURRENT), 4u);
  ASSERT_TRUE(WriteFile(h.h, "x", 1, &n, nullptr));
  LARGE_INTEGER at{}, moved{};
  at.QuadPart = -3;
  ASSERT_TRUE(SetFilePointerEx(h.h, at, &moved, FILE_END));
  EXPECT_EQ(moved.QuadPart, 7);
  // At the end a synchronous read succeeds with nothing read.
  ASSERT_EQ(SetFilePointer(h.h, 0, nullptr, FILE_END), 10u);
  EXPECT_TRUE(ReadFile(h.h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(contents(u"C:\\Work\\io.bin"), "0123x56789");
}

TEST_F(FileIoTest, PointerAndSizeReportTheirErrorsTheWindowsWay) {
  seed(u"C:\\Work\\s.bin", "abcdef");
  Closer h{open(u"C:\\Work\\s.bin", GENERIC_READ | GENERIC_WRITE)};
  DWORD high = 0xFFFF;
  SetLastError(0xDEAD);
  EXPECT_EQ(GetFileSize(h.h, &high), 6u);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(GetLastError(), DWORD{NO_ERROR});
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(h.h, &size));
  EXPECT_EQ(size.QuadPart, 6);
  EXPECT_EQ(SetFilePointer(h.h, -7, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_NEGATIVE_SEEK});
  // A position past 4 GiB comes back in two halves.
  LONG hi = 1;
  SetLastError(0xDEAD);
  EXPECT_EQ(SetFilePointer(h.h, 0x10, &hi, FILE_BEGIN), 0x10u);
  EXPECT_EQ(hi, 1);
  EXPECT_EQ(GetLastError(), DWORD{NO_ERROR});
  EXPECT_EQ(SetFilePointer(h.h, 3, nullptr, FILE_BEGIN), 3u);
  ASSERT_TRUE(SetEndOfFile(h.h));
  EXPECT_EQ(contents(u"C:\\Work\\s.bin"), "abc");
  EXPECT_EQ(GetFileType(h.h), DWORD{FILE_TYPE_DISK});
  HANDLE bogus = reinterpret_cast<HANDLE>(uintptr_t{0x7770});
  EXPECT_EQ(GetFileSize(bogus, nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  EXPECT_FALSE(ReadFile(bogus, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
}

TEST_F(FileIoTest, AccessOfTheHandleIsChecked) {
  seed(u"C:\\Work\\a.bin", "abc");
  char buf[4];
  DWORD n = 0;
  {
    Closer reader{open(u"C:\\Work\\a.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE)};
    EXPECT_FALSE(WriteFile(reader.h, "z", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    EXPECT_FALSE(SetEndOfFile(reader.h));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    FILETIME t{1, 1};
    EXPECT_FALSE(SetFileTime(reader.h, nullptr, nullptr, &t));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  }
  Closer writer{open(u"C:\\Work\\a.bin", GENERIC_WRITE)};
  EXPECT_FALSE(ReadFile(writer.h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
}

TEST_F(FileIoTest, AppendOnlyAccessWritesAtTheEnd) {
  seed(u"C:\\Work\\log.txt", "one\n");
  Closer h{open(u"C:\\Work\\log.txt", FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ)};
  ASSERT_NE(h.h, INVALID_HANDLE_VALUE);
  SetFilePointer(h.h, 0, nullptr, FILE_BEGIN);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h.h, "two\n", 4, &n, nullptr));
  EXPECT_EQ(contents(u"C:\\Work\\log.txt"), "one\ntwo\n");
}

TEST_F(FileIoTest, OverlappedOffsetsCompleteAtOnceOnDiskFiles) {
  seed(u"C:\\Work\\o.bin", "abcdefgh");
  Closer h{open(u"C:\\Work\\o.bin", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, FILE_FLAG_OVERLAPPED)};
  OVERLAPPED ov;
  std::memset(&ov, 0, sizeof ov);
  ov.Offset = 5;
  Closer event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  ov.hEvent = event.h;
  char buf[8] = {};
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(h.h, buf, 8, &n, &ov));
  EXPECT_EQ(std::string(buf, n), "fgh");
  EXPECT_EQ(ov.Internal, 0u);
  EXPECT_EQ(ov.InternalHigh, 3u);
  EXPECT_EQ(WaitForSingleObject(event.h, 0), WAIT_OBJECT_0);  // completion signals the caller's event
  ov.hEvent = nullptr;
  ov.Offset = 1;
  ASSERT_TRUE(WriteFile(h.h, "XY", 2, &n, &ov));
  ov.Offset = 8;
  EXPECT_FALSE(ReadFile(h.h, buf, 8, &n, &ov));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_HANDLE_EOF});
  EXPECT_EQ(contents(u"C:\\Work\\o.bin"), "aXYdefgh");
}

TEST_F(FileIoTest, FileInformationDescribesTheOpenFile) {
  seed(u"C:\\Work\\info.bin", "12345");
  Closer h{open(u"C:\\Work\\info.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE)};
  BY_HANDLE_FILE_INFORMATION info{};
  ASSERT_TRUE(GetFileInformationByHandle(h.h, &info));
  EXPECT_EQ(info.dwFileAttributes, DWORD{FILE_ATTRIBUTE_ARCHIVE});
  EXPECT_EQ(info.nFileSizeLow, 5u);
  EXPECT_EQ(info.nNumberOfLinks, 1u);
  // The file index stays with the file through a rename (allowed: the open shares deleting).
  ASSERT_TRUE(MoveFileW(u"C:\\Work\\info.bin", u"C:\\Work\\moved.bin")) << GetLastError();
  Closer moved{open(u"C:\\Work\\moved.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE)};
  BY_HANDLE_FILE_INFORMATION again{};
  ASSERT_TRUE(GetFileInformationByHandle(moved.h, &again));
  EXPECT_EQ(again.nFileIndexLow, info.nFileIndexLow);
  EXPECT_EQ(again.dwVolumeSerialNumber, info.dwVolumeSerialNumber);
}

TEST_F(FileIoTest, FileTimesAreFiletimesSince1601) {
  seed(u"C:\\Work\\t.bin", "x");
  Closer h{open(u"C:\\Work\\t.bin", GENERIC_READ | FILE_WRITE_ATTRIBUTES)};
  // 2000-01-01 00:00:00 UTC and 1999-06-01 00:00:00 UTC.
  const uint64_t y2000 = 125911584000000000ull, june1999 = 125724096000000000ull;
  FILETIME write{static_cast<DWORD>(y2000), static_cast<DWORD>(y2000 >> 32)};
  FILETIME created{static_cast<DWORD>(june1999), static_cast<DWORD>(june1999 >> 32)};
  ASSERT_TRUE(SetFileTime(h.h, &created, nullptr, &write));
  EXPECT_EQ(std::filesystem::last_write_time(host(u"C:\\Work\\t.bin")).time_since_epoch(),
            std::filesystem::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(946684800)))
                .time_since_epoch());
  FILETIME c{}, a{}, w{};
  ASSERT_TRUE(GetFileTime(h.h, &c, &a, &w));
  EXPECT_EQ((uint64_t{w.dwHighDateTime} << 32) | w.dwLowDateTime, y2000);
  EXPECT_EQ((uint64_t{c.dwHighDateTime} << 32) | c.dwLowDateTime, june1999);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(u"C:\\Work\\t.bin", GetFileExInfoStandard, &data));
  EXPECT_EQ((uint64_t{data.ftCreationTime.dwHighDateTime} << 32) | data.ftCreationTime.dwLowDateTime, june1999);
  EXPECT_EQ(data.nFileSizeLow, 1u);
}
