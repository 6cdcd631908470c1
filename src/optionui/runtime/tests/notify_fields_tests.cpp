/*
 * Feeds single spooler notification entries through CrackPrinterNotifyInfoData into a portable
 * item list, then has BuildEventStruct turn that list into one event record. The record is a fixed
 * block of 232 bytes, followed in the same allocation by the text or bytes its pointers refer to.
 * The tests check the place of a field in the block, the size of the tail behind it, and what
 * happens when data is missing or repeated. FreeEventStruct takes both the list and the record, so
 * the list must live as long as the record.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>

#include "optionui/runtime/printer_notifier.h"
#include "testkit/allocations.h"
#include "testkit/machine_test.h"

namespace {

class NotifyFields : public testkit::MachineTest {};

// The using-declaration makes the base class's cracking function public here, so a test can crack
// one entry without a spooler notification around it.
struct Cracker : COUPM_PrinterNotifier {
  using COUPM_PrinterNotifier::CrackPrinterNotifyInfoData;
};

// The kind decides both the width in the record and the tail: texts and bytes store an 8-byte
// pointer and put their data behind the block, a DWORD is stored in place, and kNone leaves no
// trace.
enum Kind { kNone, kText, kBytes, kDword };

struct FieldCase {
  WORD type;
  WORD field;
  Kind kind;
  size_t offset;  // in the event record; unused for kNone
};

constexpr WORD PT = PRINTER_NOTIFY_TYPE;
constexpr WORD JT = JOB_NOTIFY_TYPE;

// Every field of both types, with the record field it lands in.
const FieldCase kFields[] = {
    {PT, 0, kNone, 0},     {PT, 1, kText, 24},    {PT, 2, kText, 48},    {PT, 3, kText, 56},    {PT, 4, kText, 64},
    {PT, 5, kText, 72},    {PT, 6, kText, 80},    {PT, 7, kBytes, 224},  {PT, 8, kText, 96},    {PT, 9, kText, 104},
    {PT, 10, kText, 112},  {PT, 11, kText, 120},  {PT, 12, kBytes, 216}, {PT, 13, kDword, 128}, {PT, 14, kDword, 136},
    {PT, 15, kDword, 132}, {PT, 16, kDword, 144}, {PT, 17, kDword, 148}, {PT, 18, kDword, 184}, {PT, 19, kNone, 0},
    {PT, 20, kDword, 200}, {PT, 21, kDword, 204}, {PT, 22, kNone, 0},    {PT, 23, kNone, 0},    {PT, 24, kNone, 0},
    {PT, 25, kNone, 0},    {PT, 26, kText, 208},  {PT, 27, kNone, 0},    {JT, 0, kText, 24},    {JT, 1, kText, 16},
    {JT, 2, kText, 56},    {JT, 3, kText, 32},    {JT, 4, kText, 40},    {JT, 5, kText, 120},   {JT, 6, kText, 104},
    {JT, 7, kText, 112},   {JT, 8, kText, 64},    {JT, 9, kBytes, 224},  {JT, 10, kDword, 188}, {JT, 11, kText, 192},
    {JT, 12, kNone, 0},    {JT, 13, kText, 88},   {JT, 14, kDword, 136}, {JT, 15, kDword, 140}, {JT, 16, kBytes, 160},
    {JT, 17, kDword, 144}, {JT, 18, kDword, 148}, {JT, 19, kDword, 152}, {JT, 20, kDword, 168}, {JT, 21, kDword, 172},
    {JT, 22, kDword, 176}, {JT, 23, kDword, 180}, {JT, 24, kNone, 0},
};

constexpr char16_t kText2[] = u"ab";  // 6 bytes with its terminator
constexpr BYTE kThree[3] = {0xA1, 0xB2, 0xC3};
constexpr DWORD kNumber = 0x12345678;
constexpr DWORD kJob = 77;

// Builds one entry as the spooler would deliver it. Fields of kind kNone still get a valid text,
// so a record that stays zero proves the field was ignored and not merely empty.
PRINTER_NOTIFY_INFO_DATA Entry(WORD type, WORD field, Kind kind) {
  PRINTER_NOTIFY_INFO_DATA e{};
  e.Type = type;
  e.Field = field;
  e.Id = kJob;
  if (kind == kDword) {
    e.NotifyData.adwData[0] = kNumber;
  } else if (kind == kBytes) {
    e.NotifyData.Data = {3, const_cast<BYTE*>(kThree)};
  } else {  // a text, also for the fields that take nothing
    e.NotifyData.Data = {6, const_cast<char16_t*>(kText2)};
  }
  return e;
}

// Checks that the 232 bytes of the block are zero outside one window. With from 128 and width 4,
// only bytes 128 to 131 may be set; a width of 0 permits none.
bool AllZeroExcept(const BYTE* block, size_t from, size_t width) {
  for (size_t i = 0; i < 232; ++i)
    if (block[i] && (i < from || i >= from + width)) return false;
  return true;
}

TEST_F(NotifyFields, EachFieldBecomesItsItemAndLandsInItsRecordField) {
  for (const FieldCase& c : kFields) {
    SCOPED_TRACE(testing::Message() << (c.type == PT ? "printer" : "job") << " field " << c.field);
    COU_PortableStruct items;
    PRINTER_NOTIFY_INFO_DATA e = Entry(c.type, c.field, c.kind);
    ASSERT_TRUE(Cracker::CrackPrinterNotifyInfoData(&e, items));
    // The watch starts after cracking, so the bytes it counts belong to the record and not to the
    // item list.
    testkit::AllocationWatch watch;
    POU_PM_PRINTER_NOTIFY record = COUPM_PrinterNotifier::BuildEventStruct(items);
    ASSERT_NE(record, nullptr);
    // A text adds its 6 bytes with the terminator, giving 238 in all; the byte block adds 3,
    // giving 235; a DWORD or an ignored field leaves the bare 232.
    const int64_t tail = c.kind == kText ? 6 : c.kind == kBytes ? 3 : 0;
    EXPECT_EQ(watch.process_heap().bytes, 232 + tail);
    auto* block = reinterpret_cast<const BYTE*>(record);
    if (c.type == JT) {
      EXPECT_EQ(record->jobId, kJob);
    }
    // Everything but the job id and the field's own place is zero.
    BYTE shadow[232];
    std::memcpy(shadow, block, 232);
    // The job id occupies bytes 12 to 15 and is checked separately above, so it is blanked in a
    // copy, leaving the record itself intact for the reads below.
    std::memset(shadow + 12, 0, 4);
    const size_t width = c.kind == kDword ? 4 : c.kind == kNone ? 0 : 8;
    EXPECT_TRUE(AllZeroExcept(shadow, c.offset, width));
    if (c.kind == kDword) {
      DWORD v;
      std::memcpy(&v, block + c.offset, 4);
      EXPECT_EQ(v, kNumber);
    } else if (c.kind != kNone) {
      const BYTE* p;
      std::memcpy(&p, block + c.offset, sizeof(p));
      // With a single item its data begins right behind the block, so the stored pointer must be
      // the record's address plus 232.
      EXPECT_EQ(p, block + 232);
      if (c.kind == kText) {
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(p)), u"ab");
      } else {
        EXPECT_EQ(std::memcmp(p, kThree, 3), 0);
      }
    }
    COUPM_PrinterNotifier::FreeEventStruct(items, record);
    EXPECT_TRUE(watch.Unchanged());
  }
}

TEST_F(NotifyFields, MissingDataAddsNoItemAndAnUnknownTypeFails) {
  // cbBuf and pointer describe the entry as delivered; tail is the number of bytes expected behind
  // the block. All cases crack successfully, because missing data is not an error.
  struct Case {
    const char* what;
    WORD type, field;
    DWORD cbBuf;
    bool pointer;
    int64_t tail;
  };
  // Printer texts are measured by their terminator, so a size of 0 still yields 6 bytes. Job texts
  // and byte blocks depend on the size, and a null pointer yields nothing whatever the size says.
  const Case cases[] = {
      {"printer text without size: still a text", PT, PRINTER_NOTIFY_FIELD_COMMENT, 0, true, 6},
      {"printer text without pointer", PT, PRINTER_NOTIFY_FIELD_COMMENT, 6, false, 0},
      {"job text without size", JT, JOB_NOTIFY_FIELD_DOCUMENT, 0, true, 0},
      {"printer bytes without size", PT, PRINTER_NOTIFY_FIELD_DEVMODE, 0, true, 0},
      {"job bytes without pointer", JT, JOB_NOTIFY_FIELD_SUBMITTED, 16, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PRINTER_NOTIFY_INFO_DATA e{};
    e.Type = c.type;
    e.Field = c.field;
    e.Id = kJob;
    e.NotifyData.Data = {c.cbBuf, c.pointer ? const_cast<char16_t*>(kText2) : nullptr};
    COU_PortableStruct items;
    ASSERT_TRUE(Cracker::CrackPrinterNotifyInfoData(&e, items));
    testkit::AllocationWatch watch;
    POU_PM_PRINTER_NOTIFY record = COUPM_PrinterNotifier::BuildEventStruct(items);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(watch.process_heap().bytes, 232 + c.tail);
    COUPM_PrinterNotifier::FreeEventStruct(items, record);
  }
  // Type 2 is neither the printer type (0) nor the job type (1), and this is the one case where
  // cracking itself fails.
  PRINTER_NOTIFY_INFO_DATA other = Entry(2, 1, kText);
  COU_PortableStruct items;
  EXPECT_FALSE(Cracker::CrackPrinterNotifyInfoData(&other, items));
}

TEST_F(NotifyFields, ChangeFlagsAndTheLastJobIdFillTheirFields) {
  COU_PortableStruct items;
  ASSERT_TRUE(items.Append(OU_PM_ITEM_CHANGE_FLAGS, DWORD{PRINTER_CHANGE_ADD_JOB}));
  PRINTER_NOTIFY_INFO_DATA first = Entry(JT, JOB_NOTIFY_FIELD_STATUS, kDword);
  // Both entries name the same field, so the list holds two candidates for one place in the
  // record. The later one wins: job 78 with status 5 replaces job 77 with status 0x12345678.
  PRINTER_NOTIFY_INFO_DATA second = first;
  second.Id = 78;
  second.NotifyData.adwData[0] = 5;
  ASSERT_TRUE(Cracker::CrackPrinterNotifyInfoData(&first, items));
  ASSERT_TRUE(Cracker::CrackPrinterNotifyInfoData(&second, items));
  POU_PM_PRINTER_NOTIFY record = COUPM_PrinterNotifier::BuildEventStruct(items);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->changeFlags, DWORD(PRINTER_CHANGE_ADD_JOB));
  EXPECT_EQ(record->jobId, 78u);
  EXPECT_EQ(record->jobStatus, 5u);
  COUPM_PrinterNotifier::FreeEventStruct(items, record);
}

}  // namespace
