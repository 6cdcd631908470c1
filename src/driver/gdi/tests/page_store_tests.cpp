// The page-copy chain, the page-store writers and the data-module look-ups, against a real spool job.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <winddi.h>
#include <winplat/control.h>
#include <winplat/memory_control.h>

#include "driver/gdi/module_resources.h"
#include "driver/gdi/page_copy_chain.h"
#include "driver/gdi/page_store.h"
#include "gdi_test_support.h"
#include "testkit/strings.h"

namespace {

constexpr UINT32 kNodeData = 5;  // data bytes of a node in these tests

class MODEL_SUITE(PageStore) : public gditest::PdevTest {
 protected:
  void SetUp() override {
    PdevTest::SetUp();
    OpenJob();
  }
  void TearDown() override {
    FreePageCopyChain(pdev_.get());
    PdevTest::TearDown();
  }
  int Nodes() const {
    int n = 0;
    for (auto* node = static_cast<PAGE_COPY_NODE*>(pdev_->pageStoreHead); node; node = node->next) ++n;
    return n;
  }
  std::vector<UINT32> Fills() const {
    std::vector<UINT32> fills;
    for (auto* node = static_cast<PAGE_COPY_NODE*>(pdev_->pageStoreHead); node; node = node->next)
      fills.push_back(node->fill);
    return fills;
  }
  static std::vector<BYTE> Text(const char* s) { return std::vector<BYTE>(s, s + std::strlen(s)); }
};

TEST_F(MODEL_SUITE(PageStore), ChainOfTheRecordsNodeSizeHoldsNothing) {
  // Node size 0 (the record's own): no node has room, nothing is stored and nothing loops.
  std::vector<BYTE> data = Text("abc");
  EXPECT_FALSE(AppendPageCopy(pdev_.get(), data.data(), 3));
  EXPECT_EQ(pdev_->pageStoreHead, nullptr);
  pdev_->pageStoreBlockSize = sizeof(PAGE_COPY_NODE);
  EXPECT_FALSE(AppendPageCopy(pdev_.get(), data.data(), 3));
  EXPECT_EQ(Nodes(), 0);
  EXPECT_TRUE(WritePageCopyChain(pdev_.get()));  // an empty chain writes nothing
  EXPECT_TRUE(FinishJob().empty());
}

TEST_F(MODEL_SUITE(PageStore), ChainAppendsAcrossNodesWritesOutInOrderAndIsReused) {
  PDEV* p = pdev_.get();
  p->pageStoreBlockSize = sizeof(PAGE_COPY_NODE) + kNodeData;
  std::vector<BYTE> first = Text("0123456789AB"), second = Text("xyz");
  EXPECT_TRUE(AppendPageCopy(p, first.data(), 12));
  EXPECT_EQ(Fills(), (std::vector<UINT32>{5, 5, 2}));
  EXPECT_EQ(PageCopyChainBytes(p), 12u);
  EXPECT_TRUE(WritePageCopyChain(p));
  EXPECT_EQ(Fills(), (std::vector<UINT32>{0, 0, 0}));  // the nodes stay, emptied
  EXPECT_EQ(p->pageStoreTail, p->pageStoreHead);
  EXPECT_TRUE(AppendPageCopy(p, second.data(), 3));
  EXPECT_TRUE(AppendPageCopy(p, first.data(), 4));  // fills the head, then the kept second node
  EXPECT_EQ(Fills(), (std::vector<UINT32>{5, 2, 0}));
  EXPECT_EQ(Nodes(), 3);
  ResetPageCopyChain(p);
  EXPECT_EQ(PageCopyChainBytes(p), 0u);
  EXPECT_EQ(p->pageStoreTail, p->pageStoreHead);
  EXPECT_TRUE(testkit::BytesEqual(first, FinishJob()));
}

TEST_F(MODEL_SUITE(PageStore), AFailedNodeFreesTheWholeChain) {
  PDEV* p = pdev_.get();
  p->pageStoreBlockSize = sizeof(PAGE_COPY_NODE) + kNodeData;
  std::vector<BYTE> data = Text("0123456789AB");
  winplat::MemoryUsage before = winplat::GlobalMemoryUsage();
  winplat::FailNext("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1);  // the second node
  EXPECT_FALSE(AppendPageCopy(p, data.data(), 12));
  winplat::ClearFaults();
  EXPECT_EQ(p->pageStoreHead, nullptr);
  EXPECT_EQ(p->pageStoreTail, nullptr);
  EXPECT_EQ(winplat::GlobalMemoryUsage(), before);
}

TEST_F(MODEL_SUITE(PageStore), ChainWriteOutReportsARefusedWrite) {
  PDEV* p = pdev_.get();
  p->pageStoreBlockSize = sizeof(PAGE_COPY_NODE) + kNodeData;
  std::vector<BYTE> data = Text("0123456");
  EXPECT_TRUE(AppendPageCopy(p, data.data(), 7));
  p->out.state |= kOutWriteFailed;
  EXPECT_FALSE(WritePageCopyChain(p));
  EXPECT_EQ(PageCopyChainBytes(p), 0u);
}

// The record's flags are 0: every set opens the job and the page once, then writes to the spooler.
TEST_F(MODEL_SUITE(PageStore), EverySetWritesToTheSpoolerAfterOpeningThePage) {
  std::vector<BYTE> a = Text("page-a"), b = Text("page-b");
  for (DWORD bit : kPageStoreSetBits) {
    SCOPED_TRACE(bit);
    TearDown();
    SetUp();
    PDEV* p = pdev_.get();
    EXPECT_TRUE(PageStoreWrite(p, bit, a.data(), static_cast<DWORD>(a.size())));
    EXPECT_EQ(p->out.state & (kOutJobOpen | kOutPageOpen), kOutJobOpen | kOutPageOpen);
    EXPECT_EQ(p->pagesStarted, 1);
    EXPECT_EQ(p->pagesOfJob, 1);
    EXPECT_EQ(p->pagesEver, 1);
    EXPECT_TRUE(p->headerSent);
    const SPOOL_PIECE pieces[] = {{b.data(), 3}, {b.data() + 3, 3}};
    EXPECT_FALSE(PageStoreWritePieces(p, bit, 2, 7, pieces));  // the pieces add up to 6
    EXPECT_TRUE(PageStoreWritePieces(p, bit, 2, 6, pieces));
    EXPECT_EQ(p->pagesOfJob, 1);  // the open page is not counted again
    EXPECT_EQ(PageStoreSize(p), 0u);
    EXPECT_TRUE(PageStoreFlush(p, bit));
    EXPECT_EQ(p->out.fill, 0u);
    std::vector<uint8_t> job = FinishJob();
    ASSERT_GT(job.size(), 12u);  // the job header, then the page's bytes
    std::vector<BYTE> tail(job.end() - 12, job.end()), want = a;
    want.insert(want.end(), b.begin(), b.end());
    EXPECT_TRUE(testkit::BytesEqual(want, tail));
  }
}

TEST_F(MODEL_SUITE(PageStore), TheHeaderLeftToTheEscapeIsNotSent) {
  PDEV* p = pdev_.get();
  dm_->appMarker = 0x03030303;
  dm_->appFlags |= kAppFlagEscapeAllowed;
  std::vector<BYTE> a = Text("page");
  EXPECT_TRUE(PageStoreWrite(p, kPageStoreSetBits[0], a.data(), 4));
  EXPECT_FALSE(p->headerSent);
  EXPECT_TRUE(testkit::BytesEqual(a, FinishJob()));
}

TEST_F(MODEL_SUITE(PageStore), ASetWithItsBitKeepsThePagesUntilItsFlush) {
  PDEV* p = pdev_.get();
  p->pageStoreFlags = kPageStoreSetBits[1];
  p->pageStoreBlockSize = sizeof(PAGE_COPY_NODE) + kNodeData;
  std::vector<BYTE> a = Text("kept-page"), b = Text("spooled");
  EXPECT_TRUE(PageStoreWrite(p, kPageStoreSetBits[1], a.data(), 9));
  EXPECT_EQ(PageStoreSize(p), 9u);
  EXPECT_TRUE(PageStoreWrite(p, kPageStoreSetBits[0], b.data(), 7));  // another set's bit is clear
  EXPECT_TRUE(PageStoreFlush(p, kPageStoreSetBits[1]));
  EXPECT_EQ(PageStoreSize(p), 0u);
  std::vector<uint8_t> job = FinishJob();
  ASSERT_GE(job.size(), 16u);
  std::vector<BYTE> tail(job.end() - 16, job.end()), want = b;
  want.insert(want.end(), a.begin(), a.end());
  EXPECT_TRUE(testkit::BytesEqual(want, tail));
}

TEST(MODEL_SUITE(ModuleResources), WithoutAModuleEveryLookUpIsEmpty) {
  WCHAR text[8] = {u'x', u'y'};
  EXPECT_EQ(LoadModuleString(nullptr, 452, text, 8), 0);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(FindModuleBitmap(nullptr, 1), nullptr);
  ULONG size = 9;
  EXPECT_EQ(FindModuleResource(nullptr, 1, 2, &size), nullptr);
  EXPECT_EQ(size, 0u);
}

// The driver's own file mapped as a data module: its string table holds the font face names 451..453.
class MODEL_SUITE(ModuleResourcesLoaded) : public testkit::MachineTest {};

TEST_F(MODEL_SUITE(ModuleResourcesLoaded), StringsAreFoundByNumberAndCut) {
  std::filesystem::copy_file(GDI_DRIVER_DLL, host(u"C:\\Windows\\Temp\\driver.dll"),
                             std::filesystem::copy_options::overwrite_existing);
  std::u16string path = u"C:\\Windows\\Temp\\driver.dll";
  HANDLE module = EngLoadModule(path.data());
  ASSERT_NE(module, nullptr);
  WCHAR text[16] = {};
  EXPECT_EQ(LoadModuleString(module, 452, text, 16), 9);
  EXPECT_EQ(std::u16string(text), u"Helvetica");
  EXPECT_EQ(LoadModuleString(module, 453, text, 4), 3);
  EXPECT_EQ(std::u16string(text), u"Cou");
  EXPECT_EQ(LoadModuleString(module, 454, text, 16), 0);  // an empty entry of the same block
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(LoadModuleString(module, 9, text, 16), 0);  // a block the module lacks
  ULONG size = 0;
  EXPECT_EQ(FindModuleResource(module, 452 / 16 + 1, 6, &size) != nullptr, true);
  EXPECT_GT(size, 0u);
  EXPECT_EQ(FindModuleBitmap(module, 1), nullptr);
  EngFreeModule(module);
}

}  // namespace
