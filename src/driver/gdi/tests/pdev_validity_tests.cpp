// A record whose signature or size is wrong is refused by every entry point and left as it is.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "pdev_entry_fixture.h"
#include "testkit/allocations.h"

namespace {

using gditest::DriverEntry;

class MODEL_SUITE(PdevValidity) : public gditest::PdevEntryTest {};

struct Corruption {
  const char* name;
  void (*apply)(PDEV*);
};

const Corruption kCorruptions[] = {
    {"leading signature", [](PDEV* p) { p->leadingSignature = 0x8941; }},
    {"size", [](PDEV* p) { p->size = kPdevSize - 16; }},
    {"trailing signature", [](PDEV* p) { p->trailingSignature = 0x4089; }},
};

struct Entry {
  const char* name;
  // Calls the entry with the record; true when it gave the failure value.
  std::function<bool(DHPDEV bad, DHPDEV good)> call;
};

std::vector<Entry> Entries() {
  auto so = [](DHPDEV p) {
    static SURFOBJ s;
    s = SURFOBJ{};
    s.dhpdev = p;
    return &s;
  };
  return {
      {"DrvCompletePDEV",
       [](DHPDEV bad, DHPDEV) {
         DriverEntry<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(bad, reinterpret_cast<HDEV>(0x1234));
         return reinterpret_cast<PDEV*>(bad)->hdev == nullptr;
       }},
      {"DrvResetPDEV old",
       [](DHPDEV bad, DHPDEV good) { return !DriverEntry<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)(bad, good); }},
      {"DrvResetPDEV new",
       [](DHPDEV bad, DHPDEV good) { return !DriverEntry<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)(good, bad); }},
      {"DrvQueryFont",
       [](DHPDEV bad, DHPDEV) {
         return DriverEntry<PFN_DrvQueryFont>(INDEX_DrvQueryFont)(bad, 0, 1, nullptr) == nullptr;
       }},
      {"DrvQueryFontTree",
       [](DHPDEV bad, DHPDEV) {
         return DriverEntry<PFN_DrvQueryFontTree>(INDEX_DrvQueryFontTree)(bad, 0, 1, 1, nullptr) == nullptr;
       }},
      {"DrvQueryFontData",
       [](DHPDEV bad, DHPDEV) {
         return DriverEntry<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData)(bad, nullptr, 1, 0, nullptr, nullptr, 0) ==
                -1;
       }},
      {"DrvEnableSurface",
       [](DHPDEV bad, DHPDEV) { return DriverEntry<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(bad) == nullptr; }},
      {"DrvDisableSurface",
       [](DHPDEV bad, DHPDEV) {
         DriverEntry<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(bad);
         return true;
       }},
      {"DrvBitBlt",
       [so](DHPDEV bad, DHPDEV) {
         return !DriverEntry<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(so(bad), nullptr, nullptr, nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr, 0);
       }},
      {"DrvTextOut",
       [so](DHPDEV bad, DHPDEV) {
         return !DriverEntry<PFN_DrvTextOut>(INDEX_DrvTextOut)(so(bad), nullptr, nullptr, nullptr, nullptr, nullptr,
                                                               nullptr, nullptr, nullptr, 0);
       }},
      {"DrvPaint",
       [so](DHPDEV bad, DHPDEV) {
         return !DriverEntry<PFN_DrvPaint>(INDEX_DrvPaint)(so(bad), nullptr, nullptr, nullptr, 0);
       }},
      {"DrvStartDoc",
       [so](DHPDEV bad, DHPDEV) {
         return !DriverEntry<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(so(bad), const_cast<LPWSTR>(u"doc"), 9);
       }},
      {"DrvStartPage",
       [so](DHPDEV bad, DHPDEV) { return !DriverEntry<PFN_DrvStartPage>(INDEX_DrvStartPage)(so(bad)); }},
      {"DrvSendPage", [so](DHPDEV bad, DHPDEV) { return !DriverEntry<PFN_DrvSendPage>(INDEX_DrvSendPage)(so(bad)); }},
      {"DrvEndDoc", [so](DHPDEV bad, DHPDEV) { return !DriverEntry<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(so(bad), 0); }},
      {"DrvStartBanding",
       [so](DHPDEV bad, DHPDEV) {
         POINTL pt{};
         return !DriverEntry<PFN_DrvStartBanding>(INDEX_DrvStartBanding)(so(bad), &pt);
       }},
      {"DrvNextBand",
       [so](DHPDEV bad, DHPDEV) {
         POINTL pt{};
         return !DriverEntry<PFN_DrvNextBand>(INDEX_DrvNextBand)(so(bad), &pt);
       }},
      {"DrvEscape",
       [so](DHPDEV bad, DHPDEV) {
         DWORD copies = 3, out = 0;
         return DriverEntry<PFN_DrvEscape>(INDEX_DrvEscape)(so(bad), SETCOPYCOUNT, 4, &copies, 4, &out) == 0;
       }},
      // Disabling last: a refused record must not be freed.
      {"DrvDisablePDEV",
       [](DHPDEV bad, DHPDEV) {
         DriverEntry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(bad);
         return true;
       }},
  };
}

TEST_F(MODEL_SUITE(PdevValidity), EveryEntryPointRefusesACorruptedRecord) {
  PDEV* good = Enable();
  ASSERT_NE(good, nullptr);
  for (const Corruption& c : kCorruptions) {
    PDEV* p = Enable();
    ASSERT_NE(p, nullptr);
    c.apply(p);
    std::vector<BYTE> before(reinterpret_cast<BYTE*>(p), reinterpret_cast<BYTE*>(p) + sizeof(PDEV));
    std::vector<BYTE> goodBefore(reinterpret_cast<BYTE*>(good), reinterpret_cast<BYTE*>(good) + sizeof(PDEV));
    testkit::AllocationWatch watch;
    for (const Entry& e : Entries()) {
      SCOPED_TRACE(testing::Message() << c.name << " " << e.name);
      SetLastError(0);
      EXPECT_TRUE(e.call(reinterpret_cast<DHPDEV>(p), reinterpret_cast<DHPDEV>(good)));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
      // The record's bytes as they were, not its members: padding and all.
      ASSERT_EQ(std::memcmp(before.data(), reinterpret_cast<const BYTE*>(p), sizeof(PDEV)), 0)
          << "the record was touched";
      ASSERT_EQ(std::memcmp(goodBefore.data(), reinterpret_cast<const BYTE*>(good), sizeof(PDEV)), 0)
          << "the valid record was touched";
    }
    EXPECT_TRUE(watch.Unchanged()) << "nothing freed or allocated";
    std::memcpy(p, before.data(), sizeof(PDEV));
    p->leadingSignature = p->trailingSignature = kPdevSignature;
    p->size = kPdevSize;  // the fixture disables it properly
  }
}

TEST_F(MODEL_SUITE(PdevValidity), DisablePdevFreesAValidRecordAndItsPalette) {
  testkit::AllocationWatch watch;
  PDEV* p = Enable();
  ASSERT_NE(p, nullptr);
  HPALETTE palette = p->palette;
  Forget(p);
  DriverEntry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(reinterpret_cast<DHPDEV>(p));
  EXPECT_TRUE(watch.Unchanged());
  EXPECT_FALSE(EngDeletePalette(palette)) << "already deleted";
}

TEST_F(MODEL_SUITE(PdevValidity), CompletePdevKeepsGdisDeviceHandle) {
  PDEV* p = Enable();
  ASSERT_NE(p, nullptr);
  DriverEntry<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(reinterpret_cast<DHPDEV>(p), reinterpret_cast<HDEV>(0x77));
  EXPECT_EQ(p->hdev, reinterpret_cast<HDEV>(0x77));
}

TEST(MODEL_SUITE(PendingDrawing), FixedAnswersUntilTheDriverDraws) {
  EXPECT_EQ(DriverEntry<PFN_DrvDitherColor>(INDEX_DrvDitherColor)(nullptr, DM_DEFAULT, 0x808080, nullptr),
            ULONG(DCR_SOLID));
  EXPECT_EQ(DriverEntry<PFN_DrvGetGlyphMode>(INDEX_DrvGetGlyphMode)(nullptr, nullptr), ULONG(FO_GLYPHBITS));
  EXPECT_FALSE(DriverEntry<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush)(nullptr, nullptr, nullptr, nullptr, nullptr, 0));
}

}  // namespace
