// The monitor's messages as the built library holds them, read back through LoadStringW.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "driver/common/model.h"
#include "langmon/message_ids.h"
#include "langmon/message_mapping.h"
#include "langmon/port_io.h"
#include "langmon/tape_media.h"
#include "lm_test_support.h"
#include "test_port.h"
#include "testkit/strings.h"

namespace {

using MODEL_SUITE(StringTable) = lmtest::LoadedMonitor;

// Gives an empty string when the module has no string under this id, since LoadStringW then
// returns 0. The tests depend on that both to prove a text is there and to prove one is absent.
std::u16string Load(HMODULE module, UINT id) {
  WCHAR text[1024] = {};
  // The size is in characters, not bytes. A text longer than 1023 characters would come back cut
  // short, and the comparison with the expected text would then fail.
  int n = LoadStringW(module, id, text, int(std::size(text)));
  return std::u16string(text, n > 0 ? size_t(n) : 0);
}

struct Text {
  UINT id;
  const char16_t* text;
};

// Both sides are converted with testkit::u8 before they are compared, and the id is streamed, so a
// failure names the string that differs.
TEST_F(MODEL_SUITE(StringTable), HoldsTheTextsBothModelsShare) {
  const Text texts[] = {
      {1303, u"ポートの書き込みに失敗しました。(101)"},
      {1301, u"「オルベル」の初期化に失敗しました。(113)"},
      {1102,
       u"「オルベル」本体の電源が入っていないか、\nBluetooth(R)がOFFになっているか、他の機器と通信をしています。"
       u"(55)\n印刷を中止しました。"},
      {4017, u"「オルベル」本体の上カバーが開いています。(17)\nカバーを閉じてください。"},
      {7004,
       u"ヘッド・クリーニングテープがセットされています。印刷を中止しました。\nクリーニングをする場合はテープ送りを"
       u"行ってください。"},
      {605, u"24mm(1in)テープ"},
      {1308,
       u"「オルベル」の状態を検出できません(%d)。\n再度印刷を実行してください。\nログインし直すことで、復帰できる"
       u"場合があります。"},
      {4109, u"印刷中です。印刷が終了してから再度実行してください。"},
      {607, u"24mm(ｹｰﾌﾞﾙ用)(1in)"},
  };
  for (const Text& t : texts) EXPECT_EQ(testkit::u8(Load(module_, t.id)), testkit::u8(t.text)) << t.id;
}

// Collects ids by running the mapping functions over their inputs instead of listing them by hand,
// then demands a non-empty text for each. The set drops ids that several inputs share.
TEST_F(MODEL_SUITE(StringTable), HoldsEveryMessageAndTapeNameTheMonitorCanGive) {
  std::set<DWORD> ids = {msg::kResetFailed, msg::kWriteFailed, msg::kReadFailed, msg::kStatusTimeout};
  // Both functions take the port, so an id that depends on the port's name is collected for either
  // name.
  for (const char16_t* name : {u"USB001", u"BT1"}) {
    lmtest::TestPort port(name);
    ids.insert(StatusReadErrorId(port.get()));
    ids.insert(NotConnectedErrorId(port.get()));
  }
  lmtest::TestPort port;
  // Runs 2 x 2 x 256 = 1024 combinations of type-read byte, winder mode and error code. Winder
  // mode 2 with phase 32 is the pair for which WinderIdleTest is false.
  for (BYTE typeRead : {0, 1}) {
    for (DWORD winder : {0u, 2u}) {
      port.SetStatus({{status::kWidthCode, 5}, {status::kTapeTypeRead, typeRead}});
      port->WinderMode = winder;
      port->LastPhase = 32;
      // The counter is an int because a BYTE would wrap from 255 to 0 and never end the loop.
      // Results go in unfiltered, so a 0 for some code would be looked up as a string too.
      for (int code = 0; code < 256; ++code) ids.insert(PrinterErrorToMessageId(port.get(), BYTE(code)));
    }
  }
  // Covers each combination of the six low bits, among them the 16, 17 and 18 that FeedTapeCheck
  // gives. A 0 means there is no message for that value and is skipped.
  for (DWORD check = 0; check < 64; ++check) {
    if (DWORD id = TapeCheckMessageId(check)) ids.insert(id);
  }
  // The table's closing row has string id 0 and names no tape, so it is passed over.
  for (const TAPE_TABLE& row : LmTapeTable()) {
    if (row.stringId) ids.insert(DWORD(row.stringId));
  }
  for (DWORD id : ids) EXPECT_NE(Load(module_, id), u"") << id;
}

#ifdef ORBELL_MODEL_A
TEST_F(MODEL_SUITE(StringTable), HoldsModelAsTexts) {
  const Text texts[] = {
      {1100,
       u"「オルベル」本体の電源が入っていないか、\nまたはケーブルが接続されていません。(52)\n印刷を中止しました。"},
      {1306,
       u"「オルベル」へコマンドの送信中にエラーが発生しました。(114)\n・ケーブルが正しく接続されているか？\n・「オル"
       u"ベル」本体の電源が入っているか？\n・「オルベル」本体が印刷中でないか？\n・他のアプリケーションやドライバが"
       u"「オルベル」本体を\n　接続したポートを使用していないか？\n以上の事項を確認してください。\n確認ができました"
       u"ら、もう一度実行してください。"},
      {4010,
       u"「オルベル」本体のカッター動作に不具合が生じました。(10)\nテープがはさまって動かない場合は、\n電源をＯＦＦ"
       u"（ＡＣアダプタを抜く）してから\nテープカートリッジを取りはずしてください。\nエラーを繰り返す場合は、お買"
       u"い上げ販売店、\n「オルベル」取扱店または当社お客様相談室に\nお問い合わせください。"},
      {4025, u"ラベルの位置が検出できません。\nラベルをセットし直してください。"},
      {4209, u"[0x55] Dummy"},
      {4215, u"ラベル巻取り機が外されました。\n巻取りを再開するにはラベル巻取り機を接続してください。"},
      {7007,
       u"このテープカートリッジは本機では使用できません。\n本体やテープカートリッジが破損するおそれがあるため、ただ"
       u"ちにテープカートリッジを取り出してください。"},
      {704, u"PANDUIT 回転ﾗﾍﾞﾙ Ø4.1~5.6"},
      {4210, u"周囲温度が低いため印字カスレが発生する可能性があります。\n印刷を続けますか？"},
  };
  for (const Text& t : texts) EXPECT_EQ(testkit::u8(Load(module_, t.id)), testkit::u8(t.text)) << t.id;
  // 1101, 1307, 4011, 4016 and 4050 are texts the model B test expects, so finding one here would
  // mean that the wrong model's strings were built in.
  for (UINT missing : {1101u, 1307u, 4011u, 4016u, 4050u}) EXPECT_EQ(Load(module_, missing), u"") << missing;
}
#else
TEST_F(MODEL_SUITE(StringTable), HoldsModelBsTexts) {
  const Text texts[] = {
      {1101,
       u"「オルベル」本体の電源が入っていないか、ＰＣリンク状態でないか、\nまたはケーブルが接続されていません。(53)"
       u"\n印刷を中止しました。"},
      {1307,
       u"「オルベル」へコマンドの送信中にエラーが発生しました。(115)\n・ケーブルが正しく接続されているか？\n・「オル"
       u"ベル」本体の電源が入っているか？\n・「オルベル」本体がＰＣリンク状態になっているか？\n・「オルベル」本体が"
       u"印刷中でないか？\n・他のアプリケーションやドライバが「オルベル」本体を\n　接続したポートを使用していないか"
       u"？\n以上の事項を確認してください。\n確認ができましたら、もう一度実行してください。"},
      {4011,
       u"「オルベル」本体のカッター動作に不具合が生じました。(11)\nテープがはさまって動かない場合は、\n電源をＯＦＦ"
       u"にしてから\nテープカートリッジを取りはずしてください。\nエラーを繰り返す場合は、お買い上げ販売店、\n「オル"
       u"ベル」取扱店または当社お客様相談室に\nお問い合わせください。"},
      {4016,
       u"「オルベル」本体のモーター動作に不具合が生じました。(16)\n［ＯＫ］をクリックしたあと、\n電源をＯＦＦにして"
       u"から\n「オルベル」本体を確認してください。\n再度ＡＣアダプタを接続して印刷しなおしてもエラーを\n繰り返す場"
       u"合は、お買い上げ販売店、「オルベル」取扱店\nまたは当社お客様相談室にお問い合わせください。"},
      {4025, u"カットラベルの印刷位置合わせに失敗しました。(25)"},
      {4050,
       u"「オルベル」本体に不具合が生じました。(50)\n［ＯＫ］をクリックしたあと、\n電源をＯＦＦにしてから\n「オル"
       u"ベル」本体を確認してください。\n再度ＡＣアダプタを接続して印刷しなおしてもエラーを\n繰り返す場合は、お買い"
       u"上げ販売店、「オルベル」取扱店\nまたは当社お客様相談室にお問い合わせください。"},
  };
  for (const Text& t : texts) EXPECT_EQ(testkit::u8(Load(module_, t.id)), testkit::u8(t.text)) << t.id;
  // The reverse check: 1100, 1306, 4010 and 4210 are expected by the model A test, and 606 names
  // media 264, which has a row only in model A's tape table. Id 4025 is in neither list of absent
  // ids because both models have it, with different texts.
  for (UINT missing : {1100u, 1306u, 4010u, 4201u, 4210u, 7005u, 606u})
    EXPECT_EQ(Load(module_, missing), u"") << missing;
}
#endif

}  // namespace
