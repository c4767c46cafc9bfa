/*
 * Checks the component registry, the narrowing of integers to statuses and the delivery of log
 * messages. The registry test uses a manager of its own, while the log test works on the channel
 * table that QsaLog registers as a component. That table outlives the test, so the receivers put
 * into it are taken out again at the end.
 */
#include "framework/core/components.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/log_channels.h"

namespace {
// Two distinct addresses show which getter Find has called.
int gA = 1, gB = 2;
void* GetA(const char*) { return &gA; }
void* GetB(const char*) { return &gB; }

struct Received {
  std::vector<std::string> texts;
};
void Receive(void* user, const char* text) { static_cast<Received*>(user)->texts.emplace_back(text); }
}  // namespace

TEST(Components, ToStatusKeepsTheLow16Bits) {
  // Bit 15 becomes the sign: 40000 - 65536 = -25536. Higher bits drop out, so -65536 + 21002 gives
  // 21002.
  struct { int32_t value; QsaStatus status; } cases[] = {
      {0, 0}, {20203, 20203}, {-5, -5}, {40000, -25536}, {0x12345, 0x2345}, {-65536 + 21002, 21002}};
  for (const auto& c : cases) EXPECT_EQ(QsaToStatus(c.value), c.status) << c.value;
}

TEST(ComponentManager, RegisterReplaceCountAndEnumerate) {
  ComponentManager manager;
  EXPECT_EQ(manager.Register("First", "Import", &GetA), 0);
  EXPECT_EQ(manager.Register("Loose", nullptr, &GetA), 0);
  EXPECT_EQ(manager.Register("Second", "Import", &GetA), 0);
  EXPECT_EQ(manager.Register("First", "Import", &GetB), 0);  // replaces, does not grow
  EXPECT_EQ(manager.Count(nullptr), 3);
  EXPECT_EQ(manager.Find("First"), &gB);
  EXPECT_EQ(manager.Find("first"), nullptr);  // names are exact

  // Count and GetNameAt include components without category; ForEach does not.
  EXPECT_EQ(manager.Count("Import"), 3);
  // Replacing First left it in its old place, so it is still the oldest and comes last.
  EXPECT_STREQ(manager.GetNameAt("Import", 0), "Second");  // newest first
  EXPECT_STREQ(manager.GetNameAt("Import", 1), "Loose");
  EXPECT_STREQ(manager.GetNameAt("Import", 2), "First");
  EXPECT_EQ(manager.GetNameAt("Import", 3), nullptr);
  // Nothing is registered under Export; the one counted is Loose, which has no category.
  EXPECT_EQ(manager.Count("Export"), 1);
  std::vector<std::string> visited;
  manager.ForEach("Import", [](void* user, const char* name, const char*) -> QsaStatus {
    static_cast<std::vector<std::string>*>(user)->emplace_back(name);
    return 0;
  }, &visited);
  EXPECT_EQ(visited, (std::vector<std::string>{"Second", "First"}));
}

TEST(LogChannels, MessagesReachChannelAndCatchAllOnce) {
  QsaLog(0, "registers the table");
  // The lookup has to follow a first QsaLog, which puts the table in the registry.
  auto* table = static_cast<QsaLogChannel*>(QsaFindComponent(kQsaLogComponentName));
  ASSERT_NE(table, nullptr);
  Received own, all;
  table[3] = {&Receive, &own};
  table[kQsaLogCatchAll] = {&Receive, &all};
  QsaLogPrintf(3, "step %d", 1);
  EXPECT_EQ(own.texts, std::vector<std::string>{"step 1"});
  EXPECT_EQ(all.texts, std::vector<std::string>{"step 1"});

  // The same receiver on both channels hears the message once.
  table[kQsaLogCatchAll] = table[3];
  QsaLog(3, "once");
  // "step 1" was already there, so two texts mean one new delivery.
  EXPECT_EQ(own.texts.size(), 2u);

  // Without a receiver on the channel nothing is delivered; nor to 10 or -1.
  table[kQsaLogCatchAll] = {&Receive, &all};
  QsaLog(4, "lost");
  QsaLog(kQsaLogCatchAll, "lost");
  QsaLog(-1, "lost");
  // Still only "step 1": the catch-all does not hear a message whose own channel has no receiver.
  EXPECT_EQ(all.texts.size(), 1u);
  // own and all are locals, so their addresses must not stay in the table after the test.
  table[3] = table[kQsaLogCatchAll] = {nullptr, nullptr};
}
