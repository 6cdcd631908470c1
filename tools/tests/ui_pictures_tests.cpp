// orbell-ui-pictures as the demo runs it: a real process on the test's machine writes one picture per
// page of the model's document sheet. Each picture has the size of the sheet as this process then sees
// it open (and as the scripted user's own picture of it has), and shows its own page's tab selected,
// with the caption drawn on it. A bad command line is refused before anything is written.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <prsht.h>
#include <unistd.h>
#include <windows.h>
#include <winspool.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testkit/machine_test.h"
#include "testkit/scripted_sheet.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
  int width = 0, height = 0;
  std::vector<png_byte> bytes;
  uint32_t At(int x, int y) const {
    const png_byte* p = &bytes[(static_cast<size_t>(y) * width + x) * 3];
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
  }
};

Rgb ReadRgb(const fs::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Rgb out;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  out.bytes.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr)) return Rgb{};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

// Pixels of the rectangle that are white, and that are dark (ink of a caption).
struct Counts {
  int white = 0, dark = 0;
};
Counts Count(const Rgb& picture, const RECT& r) {
  Counts c;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      uint32_t p = picture.At(x, y);
      c.white += p == 0xFFFFFF;
      c.dark += (p >> 16) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
    }
  return c;
}

struct Model {
  const char* letter;
  const char16_t* printer;
  std::vector<const char*> pages;
};

// The document sheet's pages in tab order; model B has no advanced page.
const Model kModels[] = {
    {"A", u"ORBELL VT-M3100", {"a-paper", "a-graphics", "a-options", "a-utility", "a-advanced"}},
    {"B", u"ORBELL VT-M220", {"b-paper", "b-graphics", "b-options", "b-utility"}},
};

// Where a picture holds what the sheet shows: a frame pixel each side and a 22-pixel title above.
constexpr int kFrame = 1, kTitle = 22;

class UiPicturesTest : public testkit::MachineTest, public testing::WithParamInterface<Model> {
 protected:
  // The sheet as an application opens it here on the machine the tool left: its size and its tabs.
  struct SheetSeen {
    SIZE size{};
    std::vector<RECT> tabs;  // in the sheet's client area
  };
  // `shot`: the sheet as the scripted user's picture of it.
  SheetSeen OpenSheetHere(const char16_t* printer, const fs::path& shot) {
    SheetSeen seen;
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer), &h, nullptr)) << GetLastError();
    if (!h) return seen;
    std::u16string name = printer;
    LONG size = DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
    std::vector<BYTE> devmode(static_cast<size_t>(std::max<LONG>(size, 1)));
    std::thread caller([&] {
      DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<PDEVMODEW>(devmode.data()), nullptr,
                          DM_IN_PROMPT | DM_OUT_BUFFER);
    });
    testkit::Sheet sheet = testkit::Sheet::WaitFor(u"");
    if (sheet) {
      RECT r{};
      GetWindowRect(sheet.hwnd(), &r);
      seen.size = {r.right - r.left, r.bottom - r.top};
      HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet.hwnd(), PSM_GETTABCONTROL, 0, 0));
      int count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        RECT t{};
        SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&t));
        MapWindowPoints(tab, sheet.hwnd(), reinterpret_cast<POINT*>(&t), 2);
        seen.tabs.push_back(t);
      }
      EXPECT_TRUE(sheet.Shot(shot));
      EXPECT_TRUE(sheet.Cancel());
    }
    caller.join();
    ClosePrinter(h);
    return seen;
  }

  testkit::RobotAnswers robot_;
  testkit::StrictSheets strict_;
};

TEST_P(UiPicturesTest, EachPageIsPicturedAsTheSheetShowsItWithItsOwnTabSelected) {
  const Model& m = GetParam();
  fs::path out = root() / "pictures";
  ToolRun run = RunProgram(ORBELL_UI_PICTURES_PROGRAM, std::string("--model ") + m.letter + " --machine " +
                                                           root().string() + " --out " + out.string());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(out / (std::string(1, static_cast<char>(m.letter[0] + 32)) + "-about.png"))) << run.output;

  SheetSeen sheet = OpenSheetHere(m.printer, root() / "here.png");
  ASSERT_EQ(sheet.tabs.size(), m.pages.size());
  Rgb here = ReadRgb(root() / "here.png");
  EXPECT_EQ(here.width, sheet.size.cx + 2 * kFrame);
  EXPECT_EQ(here.height, sheet.size.cy + kTitle + 2 * kFrame);
  for (size_t i = 0; i < m.pages.size(); ++i) {
    fs::path file = out / (std::string(m.pages[i]) + ".png");
    Rgb picture = ReadRgb(file);
    ASSERT_GT(picture.width, 0) << file << "\n" << run.output;
    EXPECT_EQ(picture.width, sheet.size.cx + 2 * kFrame) << file;
    EXPECT_EQ(picture.height, sheet.size.cy + kTitle + 2 * kFrame) << file;
    std::vector<Counts> tabs;
    for (const RECT& t : sheet.tabs)
      tabs.push_back(Count(picture, RECT{t.left + kFrame, t.top + kFrame + kTitle, t.right + kFrame,
                                         t.bottom + kFrame + kTitle}));
    EXPECT_GT(tabs[i].dark, 0) << file << ": its tab's caption";
    for (size_t j = 0; j < tabs.size(); ++j) {
      if (j != i) {
        EXPECT_GT(tabs[i].white, tabs[j].white) << file << ": tab " << j << " looks selected";
      }
      EXPECT_GT(tabs[j].dark, 0) << file << ": tab " << j << "'s caption";
    }
  }
}

TEST(UiPicturesCommandLine, ABadCommandLineIsRefusedWithTheUsageAndWritesNothing) {
  fs::path out = fs::path(testing::TempDir()) / ("ui-pictures-refused-" + std::to_string(getpid()));
  const std::string cases[] = {
      "--model C --machine " + out.string() + "/m --out " + out.string(),
      "--model A --out " + out.string(),
      "--model A --machine " + out.string() + "/m --out",
      "--model A --machine " + out.string() + "/m --out " + out.string() + " --colour red",
  };
  for (const std::string& args : cases) {
    ToolRun run = RunProgram(ORBELL_UI_PICTURES_PROGRAM, args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.output.find("usage: orbell-ui-pictures"), std::string::npos) << args;
    EXPECT_FALSE(fs::exists(out)) << args;
  }
}

INSTANTIATE_TEST_SUITE_P(Models, UiPicturesTest, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<Model>& info) { return std::string("Model") + info.param.letter; });

}  // namespace
