/*
 * Drives COUPM_PrinterManager through the byte messages a client would send, then through a watch
 * large enough to need more than one wait. Requests start with a DWORD type: 1 looks up an id by
 * name, 2 registers a watch client, 3 removes one and 4 looks up a name by id. The helpers fill
 * zeroed buffers at fixed offsets, and Send passes them to ProcessClientMsg with a marked reply
 * buffer. A refused message leaves the reply untouched, while a lookup that finds nothing is still
 * answered, with a status.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "optionui/runtime/ou_errors.h"
#include "optionui/runtime/printer_manager.h"
#include "printer_fixture.h"
#include "testkit/strings.h"

namespace {

using namespace pmtest;

class ManagerRequests : public PrinterTest {};

// The buffer is at least 4 bytes while the type is copied in and is cut to length afterwards, so
// Request(1, 3) gives a message that ends inside its own type.
std::vector<BYTE> Request(DWORD type, size_t length) {
  std::vector<BYTE> r(std::max<size_t>(length, 4), 0);
  std::memcpy(r.data(), &type, 4);
  r.resize(length);
  return r;
}

// No terminator is written. A name ends at the zeros from Request, or at nothing when it fills its
// field, which the unterminated cases rely on. The caller must leave room for the characters.
void PutName(std::vector<BYTE>& r, size_t at, std::u16string_view name) {
  std::memcpy(r.data() + at, name.data(), name.size() * 2);
}

void PutDword(std::vector<BYTE>& r, size_t at, DWORD v) { std::memcpy(r.data() + at, &v, 4); }

DWORD DwordAt(const std::vector<BYTE>& b, size_t at) {
  DWORD v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Layout of the 560 bytes: type at 0, first name of 16 characters at 4, second name of 260
// characters at 36, mask at 556. The sums are 4 + 32 = 36 and 36 + 520 = 556.
std::vector<BYTE> Register(std::u16string_view first, std::u16string_view second, DWORD mask) {
  std::vector<BYTE> r = Request(2, 560);
  PutName(r, 4, first);
  PutName(r, 36, second);
  PutDword(r, 556, mask);
  return r;
}

struct Exchange {
  BOOL ok = FALSE;
  // A marker value, so a test can tell that no length was written.
  DWORD replyLength = 0xEEEE;
  std::vector<BYTE> reply;
};

Exchange Send(COUPM_PrinterManager& m, const std::vector<BYTE>& request, DWORD replyRoom) {
  Exchange x;
  // The manager is told of replyRoom bytes, but 16 more follow. All start as 0xCC, so a write past
  // the stated room shows up.
  x.reply.assign(replyRoom + 16, 0xCC);
  x.ok = m.ProcessClientMsg(request.empty() ? nullptr : request.data(), DWORD(request.size()), x.reply.data(),
                            replyRoom, &x.replyLength);
  return x;
}

struct LengthCase {
  const char* what;
  std::vector<BYTE> request;
  DWORD replyRoom;
  BOOL ok;
  DWORD replyLength;  // when ok
};

TEST_F(ManagerRequests, LengthsAndReplyRoomAreChecked) {
  COUPM_PrinterManager manager(kDriver, nullptr, kKey);
  const DWORD id = manager.GetPrinterId(kPrinter);
  ASSERT_NE(id, 0u);
  // The name takes 26 bytes, so 28 leaves two zero bytes as its terminator.
  std::vector<BYTE> byName = Request(1, 4 + 28);
  PutName(byName, 4, u"Label Printer");
  std::vector<BYTE> byId = Request(4, 8);
  PutDword(byId, 4, id);
  // Sixteen characters run right up to the second name at 36, so the first field has no
  // terminator; 260 characters do the same up to the mask.
  std::vector<BYTE> unterminatedFirst = Register(std::u16string(16, u'f'), u"second", 1);
  std::vector<BYTE> unterminatedSecond = Register(u"first", std::u16string(260, u's'), 1);
  // Here both names have 260 characters: 4 + 520 = 524 is where the second begins, and 1044 is the
  // end. The pair is the one that the 560-byte case registers earlier in the table.
  std::vector<BYTE> unregister = Request(3, 1044);
  PutName(unregister, 4, u"first");
  PutName(unregister, 524, u"second");
  const LengthCase cases[] = {
      {"under 4 bytes", Request(1, 3), 64, FALSE, 0},
      {"unknown type", Request(5, 8), 64, FALSE, 0},
      {"type 1 with an empty name", Request(1, 4), 8, TRUE, 8},
      {"type 1 by name", byName, 8, TRUE, 8},
      {"type 1 with reply room 7", byName, 7, FALSE, 0},
      {"type 2 with 559 bytes", Request(2, 559), 4, FALSE, 0},
      {"type 2 with 561 bytes", Request(2, 561), 4, FALSE, 0},
      {"type 2 with 560 bytes", Register(u"first", u"second", 1), 4, TRUE, 4},
      {"type 2 with reply room 3", Register(u"first", u"second", 1), 3, FALSE, 0},
      {"type 2 first name filling its 16 characters", unterminatedFirst, 4, FALSE, 0},
      {"type 2 second name filling its 260 characters", unterminatedSecond, 4, FALSE, 0},
      {"type 3 with 1043 bytes", Request(3, 1043), 4, FALSE, 0},
      {"type 3 with 1044 bytes", unregister, 4, TRUE, 4},
      {"type 4 with 9 bytes", Request(4, 9), 524, FALSE, 0},
      {"type 4 with reply room 523", byId, 523, FALSE, 0},
      {"type 4 with reply room 524", byId, 524, TRUE, 524},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.what);
    Exchange x = Send(manager, c.request, c.replyRoom);
    EXPECT_EQ(x.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(x.replyLength, c.replyLength);
    } else {
      EXPECT_EQ(x.replyLength, 0xEEEEu) << "no reply";
      EXPECT_EQ(x.reply[0], 0xCC);
    }
  }
  // A null request is refused even though its stated length of 8 would suit type 4.
  EXPECT_FALSE(manager.ProcessClientMsg(nullptr, 8, byId.data(), 524, nullptr));
}

TEST_F(ManagerRequests, AnswersCarryStatusIdAndName) {
  COUPM_PrinterManager manager(kDriver, nullptr, kKey);
  const DWORD id = manager.GetPrinterId(kPrinter);
  ASSERT_NE(id, 0u);

  // The name ends where the request ends, even with more characters behind it in memory.
  std::vector<BYTE> tail = Request(1, 4 + 34);
  PutName(tail, 4, u"Label PrinterXYZ");
  Exchange x;
  x.reply.assign(8, 0xCC);
  // Called directly instead of through Send, so the stated length of 30 can be shorter than the 38
  // bytes in memory.
  x.ok = manager.ProcessClientMsg(tail.data(), 4 + 26, x.reply.data(), 8, &x.replyLength);
  ASSERT_TRUE(x.ok);
  EXPECT_EQ(DwordAt(x.reply, 0), 0u);
  EXPECT_EQ(DwordAt(x.reply, 4), id);
  std::vector<BYTE> odd = Request(1, 4 + 27);  // half a character at the end is not read
  PutName(odd, 4, u"Label Printer");
  x = Send(manager, odd, 8);
  ASSERT_TRUE(x.ok);
  EXPECT_EQ(DwordAt(x.reply, 4), id);
  std::vector<BYTE> longer = Request(1, 4 + 30);
  PutName(longer, 4, u"Label Printer2");
  x = Send(manager, longer, 8);
  ASSERT_TRUE(x.ok);
  // The extra "2" lies within the stated length, so it belongs to the name and no printer matches.
  EXPECT_EQ(DwordAt(x.reply, 0), OU_ERR_PM_NOT_FOUND);
  EXPECT_EQ(DwordAt(x.reply, 4), 0u);

  std::vector<BYTE> byId = Request(4, 8);
  PutDword(byId, 4, id);
  x = Send(manager, byId, 524);
  ASSERT_TRUE(x.ok);
  EXPECT_EQ(DwordAt(x.reply, 0), 0u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(x.reply.data() + 4)), kPrinter);
  PutDword(byId, 4, id + 50);
  x = Send(manager, byId, 524);
  ASSERT_TRUE(x.ok);
  EXPECT_EQ(DwordAt(x.reply, 0), OU_ERR_PM_NOT_FOUND);
  // The name field is 524 - 4 = 520 bytes and must be zeroed throughout, so nothing from the
  // earlier buffer contents remains in a reply without a name.
  EXPECT_EQ(std::vector<BYTE>(x.reply.begin() + 4, x.reply.begin() + 524), std::vector<BYTE>(520, 0));
  EXPECT_EQ(x.reply[524], 0xCC) << "nothing past the reply";
}

struct Heard {
  std::vector<std::u16string> names;
  // Joins both names into one entry. The list has no lock, so it is read after EndWatching has
  // returned.
  static void WINAPI Callback(LPCWSTR first, LPCWSTR second, DWORD, DWORD, DWORD, LPVOID value) {
    static_cast<Heard*>(value)->names.push_back(std::u16string(first) + u"/" + second);
  }
};

TEST_F(ManagerRequests, RegistrationsByMessageAreCappedPerClientAndRemovedByName) {
  COUPM_PrinterManager manager(kDriver, nullptr, kKey);
  for (int i = 0; i < OU_PM_MAX_CLIENT_REGISTRATIONS; ++i)
    ASSERT_TRUE(Send(manager, Register(u"busy", u"s" + testkit::u16(std::to_string(i)), 0x1000000), 4).ok) << i;
  // The limit counts registrations under one first name: "busy" is full, yet "quiet" can still
  // register twice.
  EXPECT_FALSE(Send(manager, Register(u"busy", u"one more", 0x1000000), 4).ok);
  EXPECT_TRUE(Send(manager, Register(u"quiet", u"kept", 0x1000000), 4).ok);
  EXPECT_TRUE(Send(manager, Register(u"quiet", u"gone", 0x1000000), 4).ok);
  std::vector<BYTE> unregister = Request(3, 1044);
  PutName(unregister, 4, u"quiet");
  PutName(unregister, 524, u"gone");
  EXPECT_TRUE(Send(manager, unregister, 4).ok);

  // Starting and ending a watch makes the manager call every remaining registration once, in the
  // order of registration, which turns the callback list into a view of what is registered.
  Heard heard;
  ASSERT_TRUE(manager.StartWatching(&Heard::Callback, &heard));
  ASSERT_TRUE(manager.EndWatching());
  ASSERT_EQ(heard.names.size(), size_t(OU_PM_MAX_CLIENT_REGISTRATIONS + 1));
  EXPECT_EQ(heard.names.front(), u"busy/s0");
  EXPECT_EQ(heard.names.back(), u"quiet/kept");
}

// 62 printers and the server's notifier share one wait with the stop event: the printer last in the
// wait and the server are both heard; a 63rd printer is watched in the larger wait.
TEST_F(ManagerRequests, WatchOfSixtyTwoPrintersAndTheServerInOneWait) {
  // Starts at 2 because the fixture has already added the first printer.
  for (int i = 2; i <= 62; ++i) ASSERT_TRUE(AddPrinter(u"Printer " + testkit::u16(std::to_string(i)), kDriver)) << i;
  COUPM_PrinterManager manager(kDriver, nullptr, kKey);
  std::u16string last;
  DWORD lastId = 0;
  for (int i = 1; i <= 62; ++i) {
    std::u16string name = i == 1 ? std::u16string(kPrinter) : u"Printer " + testkit::u16(std::to_string(i));
    DWORD id = manager.GetPrinterId(name.c_str());
    ASSERT_NE(id, 0u) << testkit::u8(name);
    // Ids need not follow the order in which printers were added, so the loop searches for the
    // highest one. With 62 printers and ids from 1, that must be 62.
    if (id > lastId) {
      lastId = id;
      last = name;
    }
  }
  ASSERT_EQ(lastId, 62u);
  struct Events {
    // A manual-reset event stays set until ResetEvent, so the test cannot miss it by waiting late.
    // It is set once a change and an addition have both been heard.
    HANDLE signal = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD changedId = 0, addedId = 0;
    static void WINAPI Callback(LPCWSTR, LPCWSTR, DWORD id, DWORD, DWORD events, LPVOID value) {
      auto* self = static_cast<Events*>(value);
      if (events & OU_PM_EVENT_PRINTER_CHANGED) self->changedId = id;
      if (events & OU_PM_EVENT_PRINTER_ADDED) self->addedId = id;
      if (self->changedId && self->addedId) SetEvent(self->signal);
    }
  } events;
  ASSERT_TRUE(manager.RegisterWatchClient(u"c", u"all", OU_PM_EVENT_PRINTER_CHANGED | OU_PM_EVENT_PRINTER_ADDED));
  ASSERT_TRUE(manager.StartWatching(&Events::Callback, &events));
  ASSERT_TRUE(ChangeInOtherProcess({"pause", testkit::u8(last)}));
  ASSERT_TRUE(ChangeInOtherProcess({"add", "Printer 63", testkit::u8(kDriver)}));
  EXPECT_EQ(WaitForSingleObject(events.signal, kChangeWaitMs), DWORD(WAIT_OBJECT_0));
  EXPECT_EQ(events.changedId, lastId);
  EXPECT_EQ(events.addedId, 63u);
  EXPECT_EQ(manager.GetPrinterId(u"Printer 63"), 63u);

  // The 63rd printer no longer fits one wait of 64 handles, and is heard all the same.
  ResetEvent(events.signal);
  // addedId keeps its 63, so the next change alone is enough to set the event again.
  events.changedId = 0;
  ASSERT_TRUE(ChangeInOtherProcess({"pause", "Printer 63"}));
  EXPECT_EQ(WaitForSingleObject(events.signal, kChangeWaitMs), DWORD(WAIT_OBJECT_0));
  EXPECT_EQ(events.changedId, 63u);
  // The watch must end before the event is closed, because the callback uses both the handle and
  // this local struct.
  EXPECT_TRUE(manager.EndWatching());
  CloseHandle(events.signal);
}

}  // namespace
