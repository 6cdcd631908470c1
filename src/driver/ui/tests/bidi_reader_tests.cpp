// The bidi schema reader: schema and notification documents read into entries, the bounds of every
// text, the capacity, documents refused, and the failures that end a read with what it counted.
#include <bidispl.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>

#include <fstream>
#include <string>
#include <vector>

#include "driver/common/tests/model_suite.h"
#include "driver/ui/bidi_schema_reader.h"
#include "driver/ui/bidi_strings.h"
#include "driver/ui/bidi_xml_objects.h"
#include "testkit/machine_test.h"

namespace {

// Feeds XML texts, a file and a ready DOM document to the bidi reader and compares the resulting
// entries with hand-worked ones. Read in the fixture parses a text into entries_, frees the array
// of the call before and leaves the last one to TearDown, so tests can call it in a loop.
// ExpectEntry checks an entry field by field, and AllZero checks the unused rest of an array. COM
// must be initialized on the test's thread before any read, which SetUp does. The last test covers
// the string helpers alone and needs no fixture.
constexpr char16_t kSchema[] =
    u"<?xml version=\"1.0\"?>\n"
    u"<bidi:Schema xmlns:bidi=\"http://schemas.example.com/bidi\">\n"
    u"  <Property name=\"A\">\n"
    u"    <Property name=\"B\">\n"
    u"      <Value name=\"C\" type=\"BIDI_INT\" oid=\"1.3.6.1.2.1.25.3.2.1.5\" refreshInterval=\"5\"\n"
    u"             drvPrinterEvent=\"true\" value=\"42\">7</Value>\n"
    u"      <Value type=\"BIDI_STRING\">plain</Value>\n"
    u"    </Property>\n"
    u"  </Property>\n"
    u"  <Value name=\"Top\" type=\"BIDI_BOOL\" refreshInterval=\"25\" deviceIndex=\"TRUE\">T</Value>\n"
    u"  <Const name=\"K\" type=\"BIDI_TEXT\" value=\"fixed\"/>\n"
    u"  <IndexedProperty name=\"Tray\">\n"
    u"    <Value name=\"Level\" type=\"BIDI_INT\">-3</Value>\n"
    u"    <Value name=\"Name\" type=\"bidi_string\"/>\n"
    u"  </IndexedProperty>\n"
    u"  <Installed name=\"Option\">\n"
    u"    <Lookup>Cutter</Lookup>\n"
    u"    <Lookup value=\"Winder\"/>\n"
    u"    <lookup>Stacker</lookup>\n"
    u"    <Other>Ignored</Other>\n"
    u"  </Installed>\n"
    u"  <Property name=\"Empty\"/>\n"
    u"  <Unknown name=\"Skipped\" type=\"BIDI_INT\" value=\"1\"/>\n"
    u"  <Value name=\"Odd\" type=\"BIDI_WORD\" refreshInterval=\"-4\" drvPrinterEvent=\"yes\">9</Value>\n"
    u"</bidi:Schema>";

// One entry as the reader should fill it. The defaults stand for an attribute that is absent, so a
// row names just what its element sets.
struct Expected {
  // With the properties A and B open the path is ".A.B"; the value's name makes it ".A.B:C" and
  // then "\A.B:C". The second value has no name, so it keeps the leading dot.
  std::u16string path;
  std::u16string oid;
  // "true" and "TRUE" give 1 and "yes" gives 0. The Installed element gets a deviceIndex of 1
  // without having the attribute, and of the two values under IndexedProperty the first alone is
  // marked indexed.
  INT32 printerEvent = 0, deviceIndex = 0, indexed = 0, isConst = 0;
  // An interval of 5 comes out as 20, while 25 and -4 stay as written. The type is matched without
  // regard to case, and the unknown BIDI_WORD becomes BIDI_NULL with the number 0, although its
  // text is 9.
  INT32 refresh = 0, type = 0, number = 0;
  std::u16string text;
  // A lookup comes from the element's text or its value attribute; "Cutter" and "Winder" show one
  // each. Other children of Installed are passed over.
  std::vector<std::u16string> lookups;
};

// Worked out from the document above: paths start with a "." per property, the first character
// becomes a backslash once a name is appended.
const std::vector<Expected>& SchemaEntries() {
  // Eight entries in document order. The empty property and the Unknown element add none. In the
  // first row the value attribute, 42, wins over the element's text, 7; in the third the text "T"
  // counts as true.
  static const std::vector<Expected> kEntries = {
      {u"\\A.B:C", u"1.3.6.1.2.1.25.3.2.1.5", 1, 0, 0, 0, 20, BIDI_INT, 42, u"", {}},
      {u".A.B", u"", 0, 0, 0, 0, 0, BIDI_STRING, 0, u"plain", {}},
      {u"\\Top", u"", 0, 1, 0, 0, 25, BIDI_BOOL, 1, u"", {}},
      {u"\\K", u"", 0, 0, 0, 1, 0, BIDI_TEXT, 0, u"fixed", {}},
      {u"\\Tray:Level", u"", 0, 0, 1, 0, 0, BIDI_INT, -3, u"", {}},
      {u"\\Tray:Name", u"", 0, 0, 0, 0, 0, BIDI_STRING, 0, u"", {}},
      {u"\\Option", u"", 0, 1, 0, 0, 0, BIDI_BOOL, 0, u"", {u"Cutter", u"Winder", u"Stacker"}},
      {u"\\Odd", u"", 0, 0, 0, 0, -4, BIDI_NULL, 0, u"", {}},
  };
  return kEntries;
}

void ExpectEntry(const BIDI_SCHEMA_ENTRY& e, const Expected& x, size_t i) {
  SCOPED_TRACE(testing::Message() << "entry " << i);
  EXPECT_EQ(std::u16string(e.path), x.path);
  EXPECT_EQ(std::u16string(e.oid), x.oid);
  EXPECT_EQ(e.drvPrinterEvent, x.printerEvent);
  EXPECT_EQ(e.deviceIndex, x.deviceIndex);
  EXPECT_EQ(e.indexed, x.indexed);
  EXPECT_EQ(e.constElement, x.isConst);
  // Both const fields are held to the same flag: an element is either a Const with both set or has
  // neither.
  EXPECT_EQ(e.constValue, x.isConst);
  EXPECT_EQ(e.refreshInterval, x.refresh);
  EXPECT_EQ(e.type, x.type);
  // Every other type is compared as a number, including BIDI_NULL, whose number must be 0.
  if (x.type == BIDI_STRING || x.type == BIDI_TEXT)
    EXPECT_EQ(std::u16string(e.value.text), x.text);
  else
    EXPECT_EQ(e.value.number, x.number);
  // Slots past the expected lookups must be empty, so leftovers show up too.
  for (size_t k = 0; k < kBidiLookupCount; ++k)
    EXPECT_EQ(std::u16string(e.lookups[k]), k < x.lookups.size() ? x.lookups[k] : u"") << "lookup " << k;
}

// Looks at the raw bytes, so padding and the ends of text buffers count as well: an unused entry
// must be untouched since the array was cleared.
bool AllZero(const BIDI_SCHEMA_ENTRY& e) {
  const auto* b = reinterpret_cast<const BYTE*>(&e);
  for (size_t i = 0; i < sizeof e; ++i)
    if (b[i]) return false;
  return true;
}

// The fixture owns entries_, which holds the array of the latest Read or null.
class MODEL_SUITE(BidiReader) : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // S_OK, not S_FALSE, is demanded: the thread must not be in an apartment already, or the
    // CoUninitialize in TearDown would not end it.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  }
  void TearDown() override {
    // Faults go first so that none can strike during the cleanup; the array is freed while COM is
    // still up.
    winplat::ClearFaults();
    FreeBidiEntries(entries_);
    CoUninitialize();
    MachineTest::TearDown();
  }
  int Read(const std::u16string& xml, int capacity) {
    // Null is accepted here, as on the first call and after a document that did not load.
    FreeBidiEntries(entries_);
    entries_ = reinterpret_cast<BIDI_SCHEMA_ENTRY*>(1);  // must be replaced
    return ReadBidiXmlString(xml.c_str(), capacity, &entries_);
  }
  BIDI_SCHEMA_ENTRY* entries_ = nullptr;
};

TEST_F(MODEL_SUITE(BidiReader), ASchemaBecomesItsEntries) {
  const auto& expected = SchemaEntries();
  // An assertion, not an expectation: with fewer entries the loop below would compare unfilled
  // ones.
  ASSERT_EQ(Read(kSchema, 20), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) ExpectEntry(entries_[i], expected[i], i);
  for (size_t i = expected.size(); i < 20; ++i) EXPECT_TRUE(AllZero(entries_[i])) << i;
}

// The walk stops as soon as the array is full, also between the children of a property.
TEST_F(MODEL_SUITE(BidiReader), ReadingStopsAtTheCapacity) {
  const auto& expected = SchemaEntries();
  // 1 stops between the two values of B, 5 between Level and Name of the tray, and 8 fits exactly.
  for (int capacity : {0, 1, 2, 5, 8}) {
    ASSERT_EQ(Read(kSchema, capacity), capacity) << capacity;
    // Even a capacity of 0 hands out an array, which has to be freed like any other.
    ASSERT_NE(entries_, nullptr);
    for (int i = 0; i < capacity; ++i) ExpectEntry(entries_[i], expected[static_cast<size_t>(i)], static_cast<size_t>(i));
  }
}

TEST_F(MODEL_SUITE(BidiReader), ANotificationBecomesItsEntries) {
  // In a notification the name attribute is the whole path, taken over as it stands, and the
  // child's element name gives the type. Both element names match in either case.
  const std::u16string xml =
      u"<bidi:Notification xmlns:bidi=\"http://schemas.example.com/bidi\">"
      u"<Schema name=\"\\Printer.Status:Code\"><BIDI_INT>12</BIDI_INT></Schema>"
      u"<schema name=\"\\Printer.Status:Ready\"><BIDI_BOOL>True</BIDI_BOOL></schema>"
      u"<Schema name=\"\\Printer.Status:Busy\"><bidi_bool>no</bidi_bool></Schema>"
      u"<Schema name=\"\\Printer.Temperature\"><BIDI_FLOAT>1.5</BIDI_FLOAT></Schema>"
      u"<Schema name=\"\\Printer.Status:Text\"><BIDI_STRING>待機中</BIDI_STRING></Schema>"
      u"<Schema name=\"\\Printer.Model\"><BIDI_TEXT>VT-M3100</BIDI_TEXT></Schema>"
      u"<Schema name=\"\\Short\"><BIDI_>9</BIDI_></Schema>"
      u"<Schema name=\"\\Long\"><BIDI_INTEGER>9</BIDI_INTEGER></Schema>"
      u"<Schema name=\"\\Nothing\"/>"
      u"<Other name=\"\\Elsewhere\"><BIDI_INT>1</BIDI_INT></Other>"
      u"</bidi:Notification>";
  // BIDI_FLOAT, a name longer than every type's and no child add nothing; "BIDI_" is compared over
  // its own five characters and so is BIDI_INT.
  const std::vector<Expected> expected = {
      {u"\\Printer.Status:Code", u"", 0, 0, 0, 0, 0, BIDI_INT, 12, u"", {}},
      {u"\\Printer.Status:Ready", u"", 0, 0, 0, 0, 0, BIDI_BOOL, 1, u"", {}},
      {u"\\Printer.Status:Busy", u"", 0, 0, 0, 0, 0, BIDI_BOOL, 0, u"", {}},
      {u"\\Printer.Status:Text", u"", 0, 0, 0, 0, 0, BIDI_STRING, 0, u"待機中", {}},
      {u"\\Printer.Model", u"", 0, 0, 0, 0, 0, BIDI_TEXT, 0, u"VT-M3100", {}},
      {u"\\Short", u"", 0, 0, 0, 0, 0, BIDI_INT, 9, u"", {}},
  };
  // Nine schema elements less three make six: BIDI_FLOAT, the childless one and BIDI_INTEGER,
  // whose 12 characters exceed the 11 of BIDI_STRING, are dropped. Dropped elements leave no gap
  // in the array.
  ASSERT_EQ(Read(xml, 10), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) ExpectEntry(entries_[i], expected[i], i);
  for (size_t i = expected.size(); i < 10; ++i) EXPECT_TRUE(AllZero(entries_[i])) << i;
}

// Every text is cut to its field and terminated, however long the document's is.
TEST_F(MODEL_SUITE(BidiReader), TextsAreBoundedToTheirFields) {
  // Each length is beyond its field: 300 against 259 for path and value, 100 against 63 for oid
  // and lookup.
  const std::u16string p(300, u'p'), v(300, u'v'), o(100, u'o'), l(100, u'l');
  std::u16string lookups;
  // Ten lookups of one digit each, so slot k must hold the digit k and a wrong order would show.
  for (int i = 0; i < 10; ++i) lookups += u"<lookup>" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u"</lookup>";
  const std::u16string xml = u"<bidi:Schema>"
                             u"<property name=\"" + p + u"\"><value name=\"V\" type=\"BIDI_STRING\" oid=\"" + o +
                             u"\" value=\"" + v + u"\"/></property>"
                             u"<installed name=\"I\"><lookup>" + l + u"</lookup></installed>"
                             u"<installed name=\"J\">" + lookups + u"</installed>"
                             u"</bidi:Schema>";
  ASSERT_EQ(Read(xml, 3), 3);
  // "." and 300 characters cut to 259, no room for ":V", then the backslash.
  EXPECT_EQ(std::u16string(entries_[0].path), u"\\" + std::u16string(258, u'p'));
  // 63 characters and the terminator; a longer copy would run into the next field.
  EXPECT_EQ(std::u16string(entries_[0].oid), std::u16string(63, u'o'));
  EXPECT_EQ(std::u16string(entries_[0].value.text), std::u16string(259, u'v'));
  EXPECT_EQ(std::u16string(entries_[1].lookups[0]), std::u16string(63, u'l'));
  for (size_t k = 0; k < kBidiLookupCount; ++k)
    EXPECT_EQ(std::u16string(entries_[2].lookups[k]), std::u16string(1, static_cast<char16_t>(u'0' + k)));
}

// A document that does not load leaves nothing to free; a loaded one with another root has no entries.
TEST_F(MODEL_SUITE(BidiReader), DocumentsThatDoNotLoadGiveNoArray) {
  // The flag loads tells whether an array is expected; the count is 0 in every case. A DOCTYPE is
  // enough to have the document refused, be its entity internal or external, so no entity text
  // reaches an entry.
  struct Case {
    const char* what;
    std::u16string xml;
    bool loads;
  } cases[] = {
      {"internal entity", u"<!DOCTYPE bidi:Schema [<!ENTITY n \"Top\">]><bidi:Schema><value name=\"&n;\"/></bidi:Schema>",
       false},
      {"external entity",
       u"<!DOCTYPE bidi:Schema [<!ENTITY x SYSTEM \"C:\\Windows\\win.ini\">]>"
       u"<bidi:Schema><value name=\"x\" type=\"BIDI_STRING\">&x;</value></bidi:Schema>",
       false},
      {"external subset", u"<!DOCTYPE bidi:Schema SYSTEM \"http://example.com/bidi.dtd\"><bidi:Schema/>", false},
      {"malformed", u"<bidi:Schema><value name=\"a\"></bidi:Schema>", false},
      {"other root", u"<bidi:Other><value name=\"a\"/></bidi:Other>", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.xml, 4), 0) << c.what;
    EXPECT_EQ(entries_ != nullptr, c.loads) << c.what;
  }
  // Without a text the caller's pointer is still set, here from 1 to null, so it can be handed to
  // FreeBidiEntries unchecked.
  BIDI_SCHEMA_ENTRY* untouched = reinterpret_cast<BIDI_SCHEMA_ENTRY*>(1);
  EXPECT_EQ(ReadBidiXmlString(nullptr, 4, &untouched), 0);
  EXPECT_EQ(untouched, nullptr);
  FreeBidiEntries(nullptr);
}

TEST_F(MODEL_SUITE(BidiReader), AFileOfTheMachineIsReadLikeItsText) {
  {
    // The inner block closes the stream before the reader opens the file, so the text is on disk
    // in full.
    std::ofstream out(host(u"C:\\bidi.xml"), std::ios::binary);
    out << "<bidi:Schema><Value name=\"Top\" type=\"BIDI_BOOL\" refreshInterval=\"25\" deviceIndex=\"TRUE\">T</Value>"
           "</bidi:Schema>";
  }
  BIDI_SCHEMA_ENTRY* entries = nullptr;
  ASSERT_EQ(ReadBidiXmlFile(u"C:\\bidi.xml", 2, &entries), 1);
  // The file holds the same "Top" element as the schema text, so its third expected entry serves
  // here too.
  ExpectEntry(entries[0], SchemaEntries()[2], 0);
  FreeBidiEntries(entries);
  // A file that cannot be read must replace this pointer by null, just as a text does.
  entries = reinterpret_cast<BIDI_SCHEMA_ENTRY*>(1);
  EXPECT_EQ(ReadBidiXmlFile(u"C:\\missing.xml", 2, &entries), 0);
  EXPECT_EQ(entries, nullptr);
}

// No array or no document: nothing handed out. A failure of the object model halfway: what was counted.
TEST_F(MODEL_SUITE(BidiReader), FailuresEndTheReadWithWhatItCounted) {
  // Each value has a single attribute, so the number of attribute reads equals the number of
  // values. Failing the second one therefore ends the read after "a", with a count of 1.
  const std::u16string xml =
      u"<bidi:Schema><value name=\"a\"/><value name=\"b\"/><value name=\"c\"/></bidi:Schema>";
  struct Case {
    const char* what;
    const char* function;
    unsigned after;
    int count;
    // False where the failure comes before the document is loaded; once the walk has begun, the
    // caller gets the array and has to free it.
    bool array;
  } cases[] = {
      {"no memory", "HeapAlloc", 0, 0, false},
      {"no document", "CoCreateInstance", 0, 0, false},
      {"load fails", "IXMLDOMDocument::loadXML", 0, 0, false},
      {"second attribute", "IXMLDOMNamedNodeMap::get_item", 1, 1, true},
      {"third child", "IXMLDOMNodeList::get_item", 2, 2, true},
      {"root children", "IXMLDOMNode::get_childNodes", 0, 0, true},
  };
  for (const auto& c : cases) {
    // The fault is armed just before the read and lets the stated number of calls through.
    winplat::FailNext(c.function, ERROR_NOT_ENOUGH_MEMORY, c.after);
    EXPECT_EQ(Read(xml, 4), c.count) << c.what;
    EXPECT_EQ(entries_ != nullptr, c.array) << c.what;
    winplat::ClearFaults();
  }
}

// A document the caller holds is read into the object's own array; the caller's reference stays its own.
TEST_F(MODEL_SUITE(BidiReader), ADocumentTheCallerHoldsIsReadIntoTheObjectsArray) {
  // This reference is the test's own; the object under test must neither use it up nor leave
  // another behind.
  IXMLDOMDocument* held = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                             reinterpret_cast<void**>(&held)),
            S_OK);
  BSTR text = SysAllocString(kSchema);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(held->loadXML(text, &ok), S_OK);
  SysFreeString(text);
  {
    // The inner block destroys the object before the reference count is checked. Its entries go
    // with it, so they are compared inside.
    BidiXmlDocument document(held, 3);
    ASSERT_TRUE(document.Usable());
    EXPECT_EQ(document.Read(), 3);
    for (size_t i = 0; i < 3; ++i) ExpectEntry(document.Entries()[i], SchemaEntries()[i], i);
  }
  // Release returns the references left: 0 proves that the object gave back whatever it had taken.
  EXPECT_EQ(held->Release(), 0u);
}

// The bounded string operations cut to their buffer, always terminate and refuse null arguments.
TEST(MODEL_SUITE(BidiStrings), CutToTheirBufferAndRefuseNulls) {
  // Room for three characters and the terminator. Cutting is not an error: the result is still 0.
  WCHAR small[4];
  EXPECT_EQ(BidiCopyString(small, 4, u"abcdef"), 0);
  EXPECT_EQ(std::u16string(small), u"abc");
  WCHAR path[kBidiPathChars];
  // The path buffer has 260 places, so after 255 characters four more fit before the terminator:
  // of "12345" the 5 is lost.
  std::u16string(255, u'x').copy(path, 255);
  path[255] = 0;
  EXPECT_EQ(BidiAppendPath(path, u"12345"), 0);
  EXPECT_EQ(std::u16string(path), std::u16string(255, u'x') + u"1234");
  // The full text "ab.cdef" has seven characters; five and the terminator fit.
  WCHAR six[6];
  EXPECT_EQ(BidiFormatString(six, 6, u"%s.%s", u"ab", u"cdef"), 0);
  EXPECT_EQ(std::u16string(six), u"ab.cd");
  // A null buffer, source or format gives -1, and so does a size of 0, which leaves no place even
  // for the terminator.
  EXPECT_EQ(BidiCopyString(nullptr, 4, u"a"), -1);
  EXPECT_EQ(BidiCopyString(small, 4, nullptr), -1);
  EXPECT_EQ(BidiCopyString(small, 0, u"a"), -1);
  EXPECT_EQ(BidiAppendPath(nullptr, u"a"), -1);
  EXPECT_EQ(BidiAppendPath(path, nullptr), -1);
  EXPECT_EQ(BidiFormatString(nullptr, 6, u"%s", u"a"), -1);
  EXPECT_EQ(BidiFormatString(six, 6, nullptr), -1);
}

}  // namespace
