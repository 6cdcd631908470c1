// Preview jobs on the main road. A job for the viewer is rendered into one bitmap per label and held
// back until the viewer (a stand-in answering by script) says print or cancel; an application's preview
// writes the bitmaps of the pages it asked for and never reaches the printer. Either way the printer's
// exclusive session is free once the job has ended.
#include <gtest/gtest.h>
#include <winspool.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "device_client.h"
#include "main_road.h"
#include "testkit/processes.h"

namespace e2e_test {
namespace {

namespace fs = std::filesystem;

#if defined(ORBELL_MODEL_A)
#define MODEL_SUITE(name) name##ModelA
constexpr testkit::PrinterModel kDecoderModel = testkit::PrinterModel::kA;
#else
#define MODEL_SUITE(name) name##ModelB
constexpr testkit::PrinterModel kDecoderModel = testkit::PrinterModel::kB;
#endif
constexpr uint8_t kViewerPrint = 1, kViewerCancel = 2;
// The 24 mm tape's row in tenths of a mm: 24.0 across, the first edge, and what the two edges leave.
// A 10 mm label on it, turned (the job's orientation is not 1): 118 lines at 300 dpi across 283 tape dots
// give rows of 16 bytes, 62 + 16 x 283 bytes; model B: 141 lines at 360 dpi across 340 dots, rows of 20.
#if defined(ORBELL_MODEL_A)
constexpr int kTapeWidth = 240, kTapeEdge1 = 19, kTapePrintable = 202;
constexpr int kDpi = 300;
constexpr size_t kTenMmBitmapBytes = 4590;
#else
constexpr int kTapeWidth = 240, kTapeEdge1 = 29, kTapePrintable = 181;
constexpr int kDpi = 360;
constexpr size_t kTenMmBitmapBytes = 6862;
#endif

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ReadText(const fs::path& path) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { Put16(b, at, v), Put16(b, at + 2, v >> 16); }

// The 1-bit bitmap of a label as its preview shows it. Across the whole tape each printed line is a
// row of the tape's dots: the line's dots cut to the printable width and moved in by the first edge; the
// rows the label's length has beyond its lines are blank. Orientation 1 keeps that picture; any other
// turns it so that the label's length runs across: row r holds tape dot (tape dots - 1 - r) of every
// line, the first line leftmost. Rows are padded to 4 bytes, and the file holds the last row first.
std::vector<uint8_t> ExpectedBitmap(const testkit::DecodedLabel& label, int dpi, int orientation) {
  const uint32_t tapeDots = kTapeWidth * dpi / 254, lines = label.length;
  const int margin = kTapeEdge1 * dpi / 254, printable = kTapePrintable * dpi / 254;
  auto tape = [&](uint32_t i, uint32_t d) {
    if (i >= label.lines.size() || d < uint32_t(margin)) return false;
    const testkit::RasterLine& line = label.lines[i];
    int k = int(d) - margin;
    return k < line.dots && k < printable && line.Dot(k);
  };
  const bool across = orientation == 1;
  const uint32_t width = across ? tapeDots : lines, height = across ? lines : tapeDots;
  const uint32_t stride = ((width + 7) / 8 + 3) / 4 * 4;
  std::vector<uint8_t> b(62 + stride * height, 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, 62);
  Put32(b, 14, 40);
  Put32(b, 18, width);
  Put32(b, 22, height);
  Put16(b, 26, 1);
  Put16(b, 28, 1);
  Put32(b, 34, stride * height);
  b[54] = b[55] = b[56] = 0xFF;  // entry 0 white, entry 1 black
  for (uint32_t r = 0; r < height; ++r) {
    uint8_t* row = b.data() + 62 + size_t(height - 1 - r) * stride;
    for (uint32_t c = 0; c < width; ++c)
      if (across ? tape(r, c) : tape(c, tapeDots - 1 - r)) row[c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
  }
  return b;
}

class MODEL_SUITE(PreviewJob) : public MainRoad {
 protected:
  void SetUp() override {
    MainRoad::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(
        testkit::install_program(SCRIPT_VIEWER_PROGRAM, u"C:\\Windows\\System32", u"ZPSBmpViewer.exe").empty());
  }

  // The viewer's answer, at the first notice of a page while the job renders or at the job's end.
  void ViewerAnswers(uint8_t value, bool atEnd) {
    std::ofstream(host(u"C:\\viewer-script.txt")) << int(value) << (atEnd ? " end\n" : " page\n");
  }
  std::string ViewerSeen() const { return ReadText(host(u"C:\\viewer-seen.txt")); }

  // Where the viewer's pages and INI go: the folder the session manager names, the user's temporary one.
  static std::u16string PreviewPath(const std::u16string& suffix) {
    return u"C:\\Users\\User\\AppData\\Local\\Temp\\" + std::u16string(PrinterName()) + suffix;
  }
  fs::path PreviewFile(const std::u16string& suffix) const { return host(PreviewPath(suffix)); }

  // Whether another connection holds the printer's exclusive session, as a second client asks it.
  bool SessionHeldElsewhere() {
    sim_test::DeviceClient client(root() / "run" / "devices" / "USB001");
    EXPECT_TRUE(client.connected());
    std::optional<sim::Frame> reply = client.Request('V', {4, 0, 0});
    EXPECT_TRUE(reply && reply->payload.size() == 2);
    return reply && reply->payload.size() == 2 && reply->payload[1] != 0;
  }

  static Document ViewerDocument(int pages, int lengthMm) {
    Document d;
    d.pages = pages;
    d.lengthMm = lengthMm;
    d.edit = [](PRIVATE_DEVMODE& dm) { dm.showPreview = 1; };
    return d;
  }
};

// The viewer's bitmap of a page: "_PreviewBmp_" and the page from 1 in five digits after the printer's name.
std::u16string PageFile(int page) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05d", page);
  return u"_PreviewBmp_" + std::u16string(digits, digits + 5) + u".bmp";
}

// The viewer's answer decides. At the job's end, once its last page was announced: print sends the held
// labels to the printer once, in order; cancel prints nothing. While the job still renders (160 mm labels
// make every page after the first a notice): print sends the labels held so far and the rest goes
// straight on, each label once, with no end notice. Each page rendered is a bitmap in the preview folder
// beside the INI the viewer was started on, and the printer's exclusive session is free afterwards.
struct ViewerCase {
  const char* name;
  uint8_t answer;
  bool atEnd;
  int pages, lengthMm;
  bool prints;
  const char* answeredAt;  // the viewer's note of the notice it answered
  int bitmaps;
};

void PrintTo(const ViewerCase& c, std::ostream* os) { *os << c.name; }

class MODEL_SUITE(PreviewViewerJob) : public MODEL_SUITE(PreviewJob), public testing::WithParamInterface<ViewerCase> {};

TEST_P(MODEL_SUITE(PreviewViewerJob), TheViewersAnswerPrintsTheHeldLabelsOrNothing) {
  const ViewerCase& c = GetParam();
  ViewerAnswers(c.answer, c.atEnd);
  std::vector<uint8_t> job = Print(ViewerDocument(c.pages, c.lengthMm));
  testkit::DecodedStream spooled = testkit::DecodeStream(job, kDecoderModel);
  ASSERT_TRUE(spooled.ok) << spooled.error;
  ASSERT_EQ(spooled.labels.size(), size_t(c.pages));
  WaitJobEnd(last_job());
  if (c.prints) {
    ExpectPrintedAsSpooled(spooled, 1, Printable24mm(spooled));
  } else {
    Sleep(500);
    EXPECT_EQ(printer_.LabelCount(), 0);
  }
  std::string seen = ViewerSeen();
  std::u16string ini = PreviewPath(u"_Preview.ini");
  EXPECT_NE(seen.find("/INI=\"" + std::string(ini.begin(), ini.end()) + "\""), std::string::npos) << seen;
  EXPECT_NE(seen.find(std::string(c.answeredAt) + "\nanswer " + std::to_string(c.answer)), std::string::npos) << seen;
  bool endNotice = seen.find("command " + std::to_string(c.pages) + " 1\n") != std::string::npos;
  EXPECT_EQ(endNotice, c.atEnd) << seen;
  for (int page = 1; page <= c.pages + 1; ++page)
    EXPECT_EQ(fs::exists(PreviewFile(PageFile(page))), page <= c.bitmaps) << page;
  EXPECT_TRUE(fs::exists(PreviewFile(u"_Preview.ini")));
  EXPECT_FALSE(SessionHeldElsewhere());
}

// The suite's name is expanded before gtest pastes it.
#define INSTANTIATE_MODEL_SUITE_P(prefix, suite, ...) INSTANTIATE_TEST_SUITE_P(prefix, suite, __VA_ARGS__)
INSTANTIATE_MODEL_SUITE_P(
    Answers, MODEL_SUITE(PreviewViewerJob),
    testing::Values(ViewerCase{"PrintAtTheEnd", kViewerPrint, true, 3, 20, true, "command 3 1", 3},
                    ViewerCase{"CancelAtTheEnd", kViewerCancel, true, 3, 20, false, "command 3 1", 3},
                    ViewerCase{"PrintWhileRendering", kViewerPrint, false, 4, 160, true, "command 2 0", 2}),
    [](const testing::TestParamInfo<ViewerCase>& info) { return std::string(info.param.name); });

// The private escape's job data asking for an application preview of pages first..last, written as
// `prefix` followed by a running number and ".bmp".
std::vector<uint8_t> AppPreviewEscape(uint16_t first, uint16_t last, const std::u16string& prefix) {
  std::vector<uint8_t> data(1588, 0);
  data[0] = 0x01;  // the preview block follows
  Put16(data, 4, first);
  Put16(data, 6, last);
  for (size_t k = 0; k < prefix.size(); ++k) Put16(data, 8 + 2 * k, prefix[k]);
  return data;
}

// An application's preview of pages 2 and 3 of a four-label job: two bitmaps numbered 1 and 2, each the
// label across the whole tape; the printer gets no data and prints nothing, and its session is free.
TEST_F(MODEL_SUITE(PreviewJob), AnApplicationPreviewWritesItsPagesAndSendsNothing) {
  Document d;
  d.pages = 4;
  d.lengthMm = 10;
  d.escape = AppPreviewEscape(2, 3, u"C:\\Users\\User\\Preview\\page");
  d.edit = [](PRIVATE_DEVMODE& dm) {  // a label application's DEVMODE, which may send job data
    dm.appMarker = kAppMarker;
    dm.appFlags |= kAppFlagEscapeAllowed;
  };
  std::vector<uint8_t> job = Print(d);
  testkit::DecodedStream spooled = testkit::DecodeStream(job, kDecoderModel);
  ASSERT_TRUE(spooled.ok) << spooled.error;
  ASSERT_EQ(spooled.labels.size(), 4u);
  WaitJobEnd(last_job());
  ASSERT_EQ(spooled.header.dpi, kDpi);
  ASSERT_NE(spooled.header.orientation, 1);
  fs::path folder = host(u"C:\\Users\\User\\Preview");
  for (int n : {1, 2}) {
    std::vector<uint8_t> bitmap = ReadBytes(folder / ("page" + std::to_string(n) + ".bmp"));
    std::vector<uint8_t> expected =
        ExpectedBitmap(spooled.labels[static_cast<size_t>(n)], spooled.header.dpi, spooled.header.orientation);
    EXPECT_EQ(expected.size(), kTenMmBitmapBytes);
    EXPECT_EQ(bitmap.size(), expected.size()) << n;
    EXPECT_TRUE(bitmap == expected) << "page" << n << ".bmp";
  }
  EXPECT_FALSE(fs::exists(folder / "page3.bmp"));
  EXPECT_FALSE(fs::exists(folder / "page0.bmp"));
  Sleep(500);
  EXPECT_EQ(printer_.LabelCount(), 0);
  EXPECT_TRUE(Received().bytes.empty());
  EXPECT_FALSE(SessionHeldElsewhere());
}

}  // namespace
}  // namespace e2e_test
