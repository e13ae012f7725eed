#include "browser/registry/ReadingOpen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/registry/KeyHandle.h"
#include "browser/registry/testing/MemoryRegistry.h"

namespace vsk::reg {
namespace {

using Op = MemoryRegistry::Op;

// HKCU\Software\T with Open (readable), Hidden (refuses an ordinary open)
// and Deep\Er; a key opened to be read is never made, whatever happens.
class ReadingOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reg.CreateKey("HKCU\\Software\\T\\Open");
    reg.SetDword("HKCU\\Software\\T\\Hidden", "V", 1);
    reg.SetAccess("HKCU\\Software\\T\\Hidden", 0);
    reg.CreateKey("HKCU\\Software\\T\\Deep\\Er");
  }
  void TearDown() override { EXPECT_EQ(reg.OpenHandleCount(), 0u); }

  std::vector<Op> Ops() const {
    std::vector<Op> ops;
    for (const auto& call : reg.Calls()) ops.push_back(call.op);
    return ops;
  }

  MemoryRegistry reg;
};

TEST_F(ReadingOpenTest, OpensWhatExistsAndMakesNothingThatDoesNot) {
  struct Case {
    const char* what;
    std::string sub;
    bool privilege;
    Status result;
    std::vector<Op> calls;
  };
  const Case cases[] = {
      {"readable key", "Software\\T\\Open", true, kSuccess, {Op::OpenKeyEx}},
      {"refusing key, in backup mode", "Software\\T\\Hidden", true, kSuccess, {Op::OpenKeyEx, Op::CreateKeyEx}},
      {"refusing key, no privilege", "Software\\T\\Hidden", false, kAccessDenied, {Op::OpenKeyEx, Op::CreateKeyEx}},
      {"missing key", "Software\\T\\Gone", true, kFileNotFound, {Op::OpenKeyEx}},
      {"missing key below a missing key", "Software\\T\\Gone\\Too", true, kFileNotFound, {Op::OpenKeyEx}},
      {"the root itself", "", true, kSuccess, {Op::OpenKeyEx}},
  };
  const std::uint64_t parentTime = reg.LastWriteTime("HKCU\\Software\\T");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reg.SetBackupPrivilege(c.privilege);
    reg.ClearCalls();
    reg.RecordCalls(true);
    Key key = 0;
    EXPECT_EQ(OpenKeyToRead(reg, kCurrentUser, c.sub, &key), c.result);
    reg.RecordCalls(false);
    EXPECT_EQ(Ops(), c.calls);
    if (c.result == kSuccess) {
      EXPECT_NE(key, 0u);
      KeyHandle close(reg, key);
    }
  }
  EXPECT_EQ(reg.SubKeyNames("HKCU\\Software\\T"), (std::vector<std::string>{"Deep", "Hidden", "Open"}));
  EXPECT_EQ(reg.LastWriteTime("HKCU\\Software\\T"), parentTime);
}

TEST_F(ReadingOpenTest, AKeyThatGoesBetweenTheTwoOpensIsNotLeftBehind) {
  // The ordinary open is refused; by the time of the backup-mode open the
  // key is gone, and that call makes it anew: it is deleted at once.
  reg.FailOn(Op::OpenKeyEx, "HKCU\\Software\\T\\Went", kAccessDenied);
  Key key = 0;
  EXPECT_EQ(OpenKeyToRead(reg, kCurrentUser, "Software\\T\\Went", &key), kFileNotFound);
  EXPECT_FALSE(reg.Exists("HKCU\\Software\\T\\Went"));

  // Below an open key, with the masks of the backup-mode open tried in turn.
  reg.RecordCalls(true);
  Key t = 0;
  ASSERT_EQ(OpenKeyToRead(reg, kCurrentUser, "Software\\T", &t), kSuccess);
  KeyHandle parent(reg, t);
  reg.FailOn(Op::CreateKeyEx, "HKCU\\Software\\T\\Hidden", kAccessDenied, MemoryRegistry::Times::Once);
  ASSERT_EQ(OpenKeyToRead(reg, t, "Hidden", &key, {kKeyAllAccess, kKeyReadWriteCreate}), kSuccess);
  KeyHandle hidden(reg, key);
  std::vector<std::uint32_t> masks;
  for (const auto& call : reg.Calls())
    if (call.op == Op::CreateKeyEx) masks.push_back(call.access);
  EXPECT_EQ(masks, (std::vector<std::uint32_t>{kKeyAllAccess, kKeyReadWriteCreate}));
  std::uint32_t values = 0;
  EXPECT_EQ(
      reg.QueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr),
      kSuccess);
  EXPECT_EQ(values, 1u);
}

}  // namespace
}  // namespace vsk::reg
