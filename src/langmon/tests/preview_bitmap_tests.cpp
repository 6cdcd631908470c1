// Preview pages: lines placed across the tape and turned, the bitmap files' bytes, the pages an
// application asked for, labels longer than the page, the buffers' bounds, the viewer's INI file and
// the tape names.
#include <gtest/gtest.h>

#include <windows.h>
#include <winplat/files_control.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "langmon/monitor_globals.h"
#include "langmon/preview_bitmaps.h"
#include "langmon/preview_feed.h"
#include "langmon/preview_ini.h"
#include "lm_test_support.h"
#include "test_port.h"
#include "testkit/spool.h"
#include "testkit/strings.h"

namespace {

using Bytes = std::vector<uint8_t>;
using MODEL_SUITE(PreviewBitmap) = lmtest::LmTest;

// A file that is missing or cannot be opened reads as an empty vector instead of an error, so a
// test that indexes into the bytes checks the size first.
Bytes ReadHostFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An ESC . block of one-byte lines of `dots` dots.
Bytes RasterBlock(uint16_t dots, const Bytes& lines) {
  // The sixth byte is the number of lines: 3 bytes at 8 dots, one byte a line, are 3 lines. Being
  // a single byte it can count at most 255, and dots must not be 0, which would divide by zero.
  Bytes b = {0x1B, '.', 0, 0, 0, uint8_t(lines.size() / ((dots + 7) / 8)), uint8_t(dots), uint8_t(dots >> 8)};
  b.insert(b.end(), lines.begin(), lines.end());
  return b;
}

// 12-dot tape, a printable width of 6 dots starting 3 dots from its first edge; an application preview
// of pages first..last written under C:\pv\page.
void PreparePreview(LM_PORT_RECORD* port, DWORD orientation, UINT16 first = 1, UINT16 last = 9) {
  // The numbers must agree: margins of 3 and 3 and a line of 6 make the 12 dots of the tape, and
  // those 12 dots take 2 bytes, padded to the stride of 4 that bitmap rows need.
  port->TapeDots = 12;
  port->PreviewLineDots = 6;
  port->PreviewLineBytes = 1;
  port->PreviewStride = 4;
  port->PreviewMargin1 = 3;
  port->PreviewMargin3 = 3;
  port->PreviewOrientation = orientation;
  port->Dpi = 360;
  port->PreviewMode = 1;
  port->EscapeFlags = 1;
  port->PreviewBlock.firstPage = first;
  port->PreviewBlock.lastPage = last;
  lstrcpyW(port->PreviewBlock.path, u"C:\\pv\\page");
}

Bytes Headers(uint32_t width, uint32_t height, uint32_t image) {
  // 62 bytes come before the picture: a file header of 14, an info header of 40 and two colours of
  // 4. Three rows of 4 bytes make 62 + 12 = 74. Only the low 16 bits are written, so the file must
  // stay below 65536 bytes.
  uint32_t size = 62 + image;
  // Colour 0 is white and colour 1 black, so a set bit is a printed dot. The height is positive,
  // which in a bitmap means that the bottom row is stored first.
  return Bytes{'B', 'M', uint8_t(size), uint8_t(size >> 8), 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,
               40, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), 0, 0, uint8_t(height), uint8_t(height >> 8), 0, 0,
               1, 0, 1, 0, 0, 0, 0, 0, uint8_t(image), uint8_t(image >> 8), 0, 0,
               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
               0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0};
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct PictureCase {
  DWORD orientation;
  Bytes file;
};

// Three lines FF, 81, A0 of 8 dots: cut to 6 dots (FC, 80, A0) and moved 3 dots in, they hold dots
// 3..8, dot 3, and dots 3 and 5 of the 12-dot tape.
TEST_F(MODEL_SUITE(PreviewBitmap), ALabelBecomesAOneBitBitmapAcrossOrAlongTheTape) {
  // Across the tape, FC moved 3 dots in gives 1F 80, 80 gives 10 00 and A0 gives 14 00. Along it,
  // the bottom row is stored first and holds dot 0, so the fourth stored row is dot 3, set in all
  // three lines (E0), and the sixth is dot 5, set in the first and third (A0).
  const PictureCase cases[] = {
      // Across the tape: 12 dots wide, 3 rows of 4 bytes, the last line stored first.
      {1, Concat(Headers(12, 3, 12), {0x14, 0, 0, 0, 0x10, 0, 0, 0, 0x1F, 0x80, 0, 0})},
      // Along it: 3 dots wide, 12 rows; row r holds dot 11 - r of the lines, the first line leftmost.
      {2, Concat(Headers(3, 12, 48), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0, 0, 0,
                                      0x80, 0, 0, 0, 0xA0, 0, 0, 0, 0x80, 0, 0, 0, 0x80, 0, 0, 0,
                                      0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
  };
  std::filesystem::create_directories(host(u"C:\\pv"));
  for (const PictureCase& c : cases) {
    lmtest::TestPort port;
    PreparePreview(port.get(), c.orientation);
    ASSERT_TRUE(PreviewStartLabel(port.get(), 3));
    Bytes block = RasterBlock(8, {0xFF, 0x81, 0xA0});
    ASSERT_TRUE(PreviewAddLines(port.get(), block.data()));
    ASSERT_TRUE(PreviewFinishPage(port.get()));
    EXPECT_EQ(ReadHostFile(host(u"C:\\pv\\page1.bmp")), c.file) << "orientation " << c.orientation;
    std::string rights = testkit::u8(winplat::FileDescriptorSddl(u"C:\\pv\\page1.bmp"));
    EXPECT_NE(rights.find(";FA;;;SY)"), std::string::npos) << rights;
    EXPECT_EQ(rights.find(";WD)"), std::string::npos) << rights;
    EXPECT_EQ(port->PageNumber, 1u);
    EXPECT_EQ(port->DetailCode, 0u);
    EndPreviewPages(port.get());
  }
}

TEST_F(MODEL_SUITE(PreviewBitmap), AnApplicationGetsOnlyThePagesItAskedForNumberedFromOne) {
  lmtest::TestPort port;
  PreparePreview(port.get(), 1, 2, 3);
  lstrcpyW(port->PreviewBlock.path, u"C:\\pv\\new\\page");  // its folder is made
  // No page is finished inside the loop by a call of its own: starting the next label finishes the
  // one before it, and the call after the loop finishes the fifth.
  for (uint8_t label = 1; label <= 5; ++label) {
    ASSERT_TRUE(PreviewStartLabel(port.get(), 1));
    Bytes block = RasterBlock(8, {uint8_t(0x80 >> label)});
    ASSERT_TRUE(PreviewAddLines(port.get(), block.data()));
  }
  ASSERT_TRUE(PreviewFinishPage(port.get()));
  // PageNumber counts all five labels, AppPreviewCounter only the two that were written, and the
  // file names follow the second: label 2 becomes page1.bmp.
  EXPECT_EQ(port->PageNumber, 5u);
  EXPECT_EQ(port->AppPreviewCounter, 2u);
  // Label 2 (0x20) and label 3 (0x10) moved 3 dots in; nothing else was written.
  Bytes first = ReadHostFile(host(u"C:\\pv\\new\\page1.bmp"));
  Bytes second = ReadHostFile(host(u"C:\\pv\\new\\page2.bmp"));
  ASSERT_EQ(first.size(), 66u);
  ASSERT_EQ(second.size(), 66u);
  EXPECT_EQ(first[62], 0x04);
  EXPECT_EQ(second[62], 0x02);
  EXPECT_FALSE(std::filesystem::exists(host(u"C:\\pv\\new\\page3.bmp")));
  EndPreviewPages(port.get());
}

TEST_F(MODEL_SUITE(PreviewBitmap), ALabelLongerThanThePageIsCutAtItsEnd) {
  std::filesystem::create_directories(host(u"C:\\pv"));
  lmtest::TestPort port;
  PreparePreview(port.get(), 1);
  port->Dpi = 1;  // a page of 15000 / 127 = 118 lines
  // The label claims 1000 lines and 400 are sent. The page takes the first 118; the rest of the
  // first block and the whole second one are dropped, and the calls still succeed.
  ASSERT_TRUE(PreviewStartLabel(port.get(), 1000));
  Bytes block = RasterBlock(8, Bytes(200, 0xFF));
  ASSERT_TRUE(PreviewAddLines(port.get(), block.data()));
  ASSERT_TRUE(PreviewAddLines(port.get(), block.data()));
  ASSERT_TRUE(PreviewFinishPage(port.get()));
  Bytes file = ReadHostFile(host(u"C:\\pv\\page1.bmp"));
  ASSERT_EQ(file.size(), 62u + 118 * 4);
  EXPECT_EQ(file[22], 118);  // height
  EXPECT_EQ(file[62], 0x1F);
  EXPECT_EQ(file[63], 0x80);
  EndPreviewPages(port.get());
}

TEST_F(MODEL_SUITE(PreviewBitmap), BuffersThatCannotBeHadFailTheJobWith204) {
  struct Case {
    const char* what;
    DWORD dpi, tapeDots, stride;
  };
  // Each of the first three cases has a single zero, which alone must be enough to refuse the
  // page; the last has none and is refused for its size.
  const Case cases[] = {
      {"no resolution", 0, 12, 4},
      {"no tape width", 360, 0, 4},
      {"no printable width", 360, 12, 0},
      {"a page beyond any tape", 65535, 709, 92},
  };
  for (const Case& c : cases) {
    lmtest::TestPort port;
    PreparePreview(port.get(), 1);
    port->Dpi = c.dpi;
    port->TapeDots = c.tapeDots;
    port->PreviewStride = c.stride;
    EXPECT_FALSE(PreviewStartLabel(port.get(), 10)) << c.what;
    EXPECT_EQ(port->DetailCode, kDetailPreviewAlloc) << c.what;
    EXPECT_EQ(port->PageBuffer, nullptr) << c.what;
    EXPECT_TRUE(PreviewFinishPage(port.get())) << c.what;  // nothing left to write
  }
}

TEST_F(MODEL_SUITE(PreviewBitmap), APageThatCannotBeWrittenSets203) {
  lmtest::TestPort port;
  PreparePreview(port.get(), 1);
  std::filesystem::create_directories(host(u"C:\\pv"));
  std::ofstream(host(u"C:\\pv\\blocker")) << "a file where the folder would go";
  lstrcpyW(port->PreviewBlock.path, u"C:\\pv\\blocker\\page");
  ASSERT_TRUE(PreviewStartLabel(port.get(), 1));
  Bytes block = RasterBlock(8, {0xFF});
  ASSERT_TRUE(PreviewAddLines(port.get(), block.data()));
  // The lines are only gathered in memory until here, so the write error comes from the finish and
  // not from the calls that added them. The page is counted all the same.
  EXPECT_FALSE(PreviewFinishPage(port.get()));
  EXPECT_EQ(port->DetailCode, kDetailPreviewWrite);
  EXPECT_EQ(port->PageNumber, 1u);
  EndPreviewPages(port.get());
}

TEST_F(MODEL_SUITE(PreviewBitmap), JobsWithoutPreviewWriteNothing) {
  lmtest::TestPort port;
  PreparePreview(port.get(), 1);
  port->PreviewMode = 0;
  EXPECT_TRUE(PreviewStartLabel(port.get(), 1));
  EXPECT_EQ(port->PageBuffer, nullptr);
  port->PreviewMode = 1;
  port->EscapeFlags = 0;  // neither the viewer nor an application's block
  EXPECT_TRUE(WritePreviewBitmaps(port.get()));
  EXPECT_EQ(port->PageNumber, 0u);
}

// A viewer preview of the printer "Label Printer" into C:\\pv\\, its error log silent.
void PrepareViewer(LM_PORT_RECORD* port) {
  // This call must come first, because it sets the escape flag of an application preview, which
  // the next line replaces with the viewer's 0x10.
  PreparePreview(port, 1);
  port->EscapeFlags = 0x10;
  port->ErrorLogBlock.showMessages = 0;
  port->PreviewViewer = 1;
  lstrcpyW(port->PreviewFolder, u"C:\\pv\\");
  lstrcpyW(port->PrinterName, u"Label Printer");
}

std::u16string ViewerPage(const char16_t* number) {
  return u"C:\\pv\\Label Printer_PreviewBmp_" + std::u16string(number) + u".bmp";
}

TEST_F(MODEL_SUITE(PreviewBitmap), WithoutAStatusMonitorTheViewerCannotStartAndTheFirstPageFailsWith205) {
  std::filesystem::create_directories(host(u"C:\\pv"));
  lmtest::TestPort port;
  PrepareViewer(port.get());
  Bytes block = RasterBlock(8, {0x80});
  ASSERT_TRUE(PreviewStartLabel(port.get(), 1));
  ASSERT_TRUE(PreviewAddLines(port.get(), block.data()));
  // The bitmap and the INI file are written before the viewer is started, so both are there
  // although the page fails.
  EXPECT_FALSE(PreviewFinishPage(port.get()));
  EXPECT_EQ(port->DetailCode, kDetailViewerStart);
  EXPECT_EQ(ReadHostFile(host(ViewerPage(u"00001"))).size(), 66u);
  EXPECT_TRUE(std::filesystem::exists(host(u"C:\\pv\\Label Printer_Preview.ini")));
  EndPreviewPages(port.get());
}

TEST_F(MODEL_SUITE(PreviewBitmap), TheViewerGetsAtMost999PagesAndNothingAfterThem) {
  std::filesystem::create_directories(host(u"C:\\pv"));
  lmtest::TestPort port;
  PrepareViewer(port.get());
  port->PageNumber = 997;  // the job has shown 997 pages
  Bytes block = RasterBlock(8, {0x80});
  // Labels 998 and 999 are written; 1000 and 1001 are counted but get no file. The calls for them
  // still succeed, so the limit shows in PageLimitReached and not as an error of the job.
  for (int label = 998; label <= 1001; ++label) {
    ASSERT_TRUE(PreviewStartLabel(port.get(), 1)) << label;
    ASSERT_TRUE(PreviewAddLines(port.get(), block.data())) << label;
  }
  EXPECT_TRUE(PreviewFinishPage(port.get()));
  EXPECT_EQ(port->DetailCode, 0u);
  EXPECT_TRUE(port->PageLimitReached);
  EXPECT_EQ(port->PageNumber, 1001u);
  EXPECT_TRUE(std::filesystem::exists(host(ViewerPage(u"00998"))));
  EXPECT_TRUE(std::filesystem::exists(host(ViewerPage(u"00999"))));
  EXPECT_FALSE(std::filesystem::exists(host(ViewerPage(u"01000"))));
  EXPECT_FALSE(std::filesystem::exists(host(ViewerPage(u"01001"))));
  EndPreviewPages(port.get());
}

TEST_F(MODEL_SUITE(PreviewBitmap), ALabelOfNoLengthGivesAnEmptyPage) {
  std::filesystem::create_directories(host(u"C:\\pv"));
  lmtest::TestPort port;
  PrepareViewer(port.get());
  port->PageNumber = 5;  // past the viewer's start, where the page's size paces the viewer
  Bytes block = RasterBlock(8, {0x80});
  // A length of 0 leaves a page with room for no line, so the line added next is dropped without
  // an error and the file is just the 62 bytes of headers with a height of 0.
  ASSERT_TRUE(PreviewStartLabel(port.get(), 0));
  ASSERT_TRUE(PreviewAddLines(port.get(), block.data()));
  EXPECT_TRUE(PreviewFinishPage(port.get()));
  EXPECT_EQ(ReadHostFile(host(ViewerPage(u"00006"))), Headers(12, 0, 0));
  EndPreviewPages(port.get());
}

struct TransposeCase {
  const char* what;
  Bytes source;
  DWORD column, stride, groups;
  Bytes target;
};

TEST_F(MODEL_SUITE(PreviewBitmap), Transpose8x8TurnsEachGroupOfEightLines) {
  const TransposeCase cases[] = {
      {"every line's last dot", Bytes(8, 0x01), 0, 1, 1, {0xFF, 0, 0, 0, 0, 0, 0, 0}},
      {"the first line whole", {0xFF, 0, 0, 0, 0, 0, 0, 0}, 0, 1, 1,
       {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
      {"a diagonal", {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, 0, 1, 1,
       {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
      // Column 1 of 16 two-byte lines: line 3 has bit 4, line 12 bit 1; column 0 is all set.
      {"two groups of column 1",
       {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0x10, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0,
        0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0x02, 0xFF, 0, 0xFF, 0, 0xFF, 0},
       1, 2, 2,
       {0, 0, 0, 0x08, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const TransposeCase& c : cases) {
    // No expected byte is 0xEE, so a byte that is left unwritten shows up.
    Bytes target(c.target.size(), 0xEE);
    Transpose8x8(c.source.data(), target.data(), c.column, c.stride, c.groups);
    EXPECT_EQ(target, c.target) << c.what;
  }
}

TEST_F(MODEL_SUITE(PreviewBitmap), TapeNameIdsByPaperCode) {
  // Codes without a name, among them 0 and -1, give 0; code 265 is used again below, where it
  // leaves TapeWidth empty in the INI file.
  const std::pair<INT32, UINT> cases[] = {{274, 901}, {259, 902}, {263, 906}, {309, 908}, {275, 920},
                                          {277, 922}, {276, 921}, {299, 911}, {1359, 701}, {1459, 702},
                                          {1559, 703}, {1562, 706}, {1659, 707}, {1662, 710}, {265, 0},
                                          {310, 0},   {0, 0},     {-1, 0}};
  for (auto [code, id] : cases) EXPECT_EQ(TapeNameId(code), id) << code;
}

// The monitor's own module for its texts, as the library entry sets it.
class MODEL_SUITE(PreviewIni) : public lmtest::LoadedMonitor {
 protected:
  void SetUp() override {
    LoadedMonitor::SetUp();
    InitMonitorGlobals(module_);
  }
  void TearDown() override {
    SetLmModuleHandle(nullptr);
    LoadedMonitor::TearDown();
  }
};

Bytes Utf16File(std::u16string_view text) {
  Bytes b = {0xFF, 0xFE};
  for (char16_t c : text) {
    b.push_back(uint8_t(c));
    b.push_back(uint8_t(c >> 8));
  }
  return b;
}

void PrepareIni(LM_PORT_RECORD* port) {
  lstrcpyW(port->PrinterName, u"Label Printer");
  lstrcpyW(port->PreviewFolder, u"C:\\pv\\");
  // The two widths in the INI file have different sources: MaxTapeWidth is this number, while
  // TapeWidth is the name found for the paper code, 263 giving id 906. DPI comes from PreviewDpi
  // and not from the Dpi that sizes the page.
  port->MaxTapeWidth = 24;
  port->MaxTapeLength = 50;
  port->Copies = 2;
  port->PaperCode = 263;
  port->PreviewDpi = 360;
  port->PreviewOrientation = 2;
}

TEST_F(MODEL_SUITE(PreviewIni), DescribesTheJobInANewUtf16File) {
  std::u16string printer = testkit::create_test_printer(u"Label Printer");
  ASSERT_FALSE(printer.empty());
  HANDLE spooler = nullptr;
  ASSERT_TRUE(OpenPrinterW(printer.data(), &spooler, nullptr));
  // The name holds a line break, which must go: inside a value it would start a new line of the
  // INI file. It comes out as LabelOne.
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Label\r\nOne"), nullptr, nullptr};
  DWORD job = StartDocPrinterW(spooler, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  std::filesystem::create_directories(host(u"C:\\pv"));
  lmtest::TestPort port;
  PrepareIni(port.get());
  // The document name is read from the spooler through this handle and the job id; the next test
  // sets neither and gets an empty DocName.
  port->Printer = spooler;
  port->JobId = job;
  WCHAR path[kLmPathChars];
  ASSERT_TRUE(PreviewIniPath(port.get(), path));
  EXPECT_EQ(testkit::u8(path), "C:\\pv\\Label Printer_Preview.ini");
  ASSERT_TRUE(WritePreviewIni(port.get(), path, nullptr));
  EXPECT_EQ(ReadHostFile(host(path)),
            Utf16File(u"[DRVSPEC]\r\nMaxTapeWidth=24\r\nMaxTapeLength=50\r\n[BMPFILE]\r\nFilePath=C:\\pv\\\r\n"
                      u"FileName=Label Printer_PreviewBmp\r\nCopies=2\r\nTapeWidth=24mmテープ\r\n"
                      u"TapeLength=50 mm\r\nDocName=LabelOne\r\nDPI=360\r\nOrientation=2\r\n"));
  port->Printer = nullptr;
  EndDocPrinter(spooler);
  ClosePrinter(spooler);
}

TEST_F(MODEL_SUITE(PreviewIni), AnIniAlreadyThereIsKeptAndItsKeysRewritten) {
  std::filesystem::create_directories(host(u"C:\\pv"));
  const char16_t* path = u"C:\\pv\\Label Printer_Preview.ini";
  {
    std::ofstream out(host(path), std::ios::binary);
    Bytes old = Utf16File(u"[BMPFILE]\r\nViewer=kept\r\nCopies=7\r\n");
    out.write(reinterpret_cast<const char*>(old.data()), std::streamsize(old.size()));
  }
  lmtest::TestPort port;
  PrepareIni(port.get());
  port->PaperCode = 265;  // a code without a tape name
  ASSERT_TRUE(WritePreviewIni(port.get(), path, nullptr));
  // Keys that were there keep their place: Viewer stays as it was and Copies changes from 7 to 2
  // on its own line. New keys go to the end of their section, and the missing section to the end
  // of the file.
  EXPECT_EQ(ReadHostFile(host(path)),
            Utf16File(u"[BMPFILE]\r\nViewer=kept\r\nCopies=2\r\nFilePath=C:\\pv\\\r\n"
                      u"FileName=Label Printer_PreviewBmp\r\nTapeWidth=\r\nTapeLength=50 mm\r\nDocName=\r\n"
                      u"DPI=360\r\nOrientation=2\r\n[DRVSPEC]\r\nMaxTapeWidth=24\r\nMaxTapeLength=50\r\n"));
}

TEST_F(MODEL_SUITE(PreviewIni), APathThatWouldBreakTheViewersCommandLineIsRefused) {
  struct Case {
    const char16_t* folder;
    const char16_t* printer;
    bool ok;
  };
  // Both strings must live as long as the cases, which hold only pointers into them.
  const std::u16string longFolder = u"C:\\" + std::u16string(231, u'f') + u"\\";  // 235 + 13 + 12 = 260
  const std::u16string fitting = u"C:\\" + std::u16string(225, u'f') + u"\\";     // 229 + 13 + 12 = 254
  // A quotation mark would end a quoted path early, a backslash in the printer name would lead to
  // another folder, and a line break or an empty name gives no usable file name.
  const Case cases[] = {
      {u"C:\\pv\\", u"Label Printer", true},
      {fitting.c_str(), u"Label Printer", true},
      {longFolder.c_str(), u"Label Printer", false},
      {u"C:\\p\"v\\", u"Label Printer", false},
      {u"C:\\pv\\", u"Label \"Printer", false},
      {u"C:\\pv\\", u"..\\Printer", false},
      {u"C:\\pv\\", u"Label\nPrinter", false},
      {u"C:\\pv\\", u"", false},
  };
  for (const Case& c : cases) {
    lmtest::TestPort port;
    lstrcpynW(port->PreviewFolder, c.folder, kLmPathChars);
    lstrcpynW(port->PrinterName, c.printer, kLmPrinterNameChars);
    WCHAR path[kLmPathChars];
    EXPECT_EQ(PreviewIniPath(port.get(), path), c.ok) << testkit::u8(c.folder) << " " << testkit::u8(c.printer);
  }
}

TEST_F(MODEL_SUITE(PreviewIni), TheMonitorHoldsThePreviewTexts) {
  struct Text {
    UINT id;
    const char16_t* text;
  };
  const Text texts[] = {
      {104, u"%dページを超えたページはプレビューできません。"},
      {931, u"%d mm"},
      {901, u"4mmテープ"},
      {908, u"50mmテープ"},
      {911, u"カットラベル"},
      {921, u"36mm(ｹｰﾌﾞﾙ用)"},
      {922, u"24mm(ｲﾝﾃﾞｯｸｽ用)"},
      {701, u"PANDUIT ﾌﾗｯｸﾞ"},
      {704, u"PANDUIT 回転ﾗﾍﾞﾙ Ø4.1~5.6"},
      {709, u"PANDUIT ｾﾙﾌﾗﾐ Ø4.1~8.1"},
      {710, u"PANDUIT ｾﾙﾌﾗﾐ Ø6.1~12.2"},
  };
  for (const Text& t : texts) {
    // The text is zeroed first, so an id the module lacks compares as empty and is named in the
    // failure.
    WCHAR text[256] = {};
    LoadStringW(module_, t.id, text, 256);
    EXPECT_EQ(testkit::u8(text), testkit::u8(t.text)) << t.id;
  }
}

}  // namespace
