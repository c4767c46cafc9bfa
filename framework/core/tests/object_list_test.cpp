/*
 * Checks the global object list, the dispatch of events along it, and the object and event types
 * it carries. A TQsaObject joins the end of the list when constructed and leaves it when
 * destroyed, so the tests create probes without adding them anywhere. Dispatch walks from the head
 * and lets each handler's status decide whether the walk goes on. Probes note their visits in a
 * shared vector, which gives the order of delivery. The ObjectModel tests at the end need no
 * fixture.
 */
#include "framework/core/object_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the events it sees and answers a chosen status.
class Probe : public TQsaObject {
 public:
  Probe(std::vector<Probe*>* seen, QsaStatus answer = kQsaOk) : seen_(seen), answer_(answer) {}
  ~Probe() override { ++destroyed; }
  QsaStatus OnTimer(TQsaEvent*) override { return Answer(); }
  QsaStatus HandleCommand(TQsaEvent*, int32_t command) override {
    lastCommand = command;
    return Answer();
  }
  bool IsCommandEnabled(TQsaEvent* event) override { return event && event->GetCommand() == enabledCommand; }

  std::function<void(Probe*)> onEvent;
  int32_t lastCommand = 0;
  int32_t enabledCommand = -1;
  // Counts across all tests and is never reset, so a test compares it with a value taken
  // beforehand.
  static int destroyed;

 private:
  QsaStatus Answer() {
    seen_->push_back(this);
    // Copied before the callback runs, because answer_ is gone if the callback deletes this
    // object.
    QsaStatus answer = answer_;
    if (onEvent) onEvent(this);  // may delete this object
    return answer;
  }
  std::vector<Probe*>* seen_;
  QsaStatus answer_;
};
int Probe::destroyed = 0;

// Objects made by a test are released at its end so that the next test
// starts with an empty list.
class ObjectList : public ::testing::Test {
 protected:
  // Ends because destroying the head makes its next object the new head. Objects left in the list
  // must therefore come from new.
  void TearDown() override {
    while (TQsaObject* head = QsaGetFirstObject()) delete head;
  }
  std::vector<Probe*> seen;
};

TEST_F(ObjectList, EmptyListAnswers2001) {
  TQsaEvent event;
  // With no object to ask, dispatch answers an error status rather than kQsaOk.
  EXPECT_EQ(QsaDispatchEvent(&event), kQsaNullRecord);
  EXPECT_EQ(QsaSendCommand(nullptr, 5, 0), kQsaNullRecord);
  EXPECT_EQ(QsaFindObject(nullptr), nullptr);
  EXPECT_FALSE(QsaIsCommandEnabledAnywhere(&event));
}

TEST_F(ObjectList, HandlerAnswersStopTheWalk) {
  struct Case {
    QsaStatus answer;
    QsaStatus dispatched;
  };
  // The second probe ends the walk in each case, so the third sees nothing. kQsaHandled is turned
  // into kQsaOk for the caller, while other non-zero answers, such as 20204, come back unchanged.
  for (Case c : {Case{kQsaHandled, kQsaOk}, Case{kQsaCancelled, kQsaCancelled}, Case{20204, 20204}}) {
    seen.clear();
    auto* a = new Probe(&seen);
    auto* b = new Probe(&seen, c.answer);
    new Probe(&seen);
    TQsaEvent event;
    EXPECT_EQ(QsaDispatchEvent(&event), c.dispatched) << c.answer;
    EXPECT_EQ(seen, (std::vector<Probe*>{a, b})) << c.answer;
    // Empties the list between cases; otherwise the probes of the previous case would come first
    // and stop the walk.
    TearDown();
  }
}

TEST_F(ObjectList, EventsReachOnlyTheirTarget) {
  auto* a = new Probe(&seen);
  auto* b = new Probe(&seen);
  EXPECT_EQ(QsaSendCommand(b, 77, 0), kQsaOk);
  EXPECT_EQ(seen, std::vector<Probe*>{b});
  EXPECT_EQ(b->lastCommand, 77);
  EXPECT_EQ(a->lastCommand, 0);
  seen.clear();
  EXPECT_EQ(QsaSendCommandTo(a, 78, 0), kQsaOk);
  EXPECT_EQ(seen, std::vector<Probe*>{a});
  EXPECT_EQ(QsaSendCommandTo(nullptr, 78, 0), kQsaOk);

  b->enabledCommand = 12;
  TQsaEvent event;
  event.SetCommand(12);
  EXPECT_TRUE(QsaIsCommandEnabledAnywhere(&event));
  // A target narrows the question to that object: b still accepts command 12, but only a is asked.
  event.SetTarget(a);
  EXPECT_FALSE(QsaIsCommandEnabledAnywhere(&event));
  EXPECT_TRUE(b->CanDoCommand(12));
  // DoCommand reaches the object's own handler although the kind is 0.
  EXPECT_EQ(a->DoCommand(99, 0), kQsaOk);
  EXPECT_EQ(a->lastCommand, 99);
}

TEST_F(ObjectList, MarkedObjectIsSkippedAndReleasedAfterTheDispatch) {
  auto* head = new Probe(&seen);
  auto* marked = new Probe(&seen);
  auto* last = new Probe(&seen);
  marked->MarkForDeletion();
  head->MarkForDeletion();
  int destroyedBefore = Probe::destroyed;
  TQsaEvent event;
  EXPECT_EQ(QsaDispatchEvent(&event), kQsaOk);
  // The marked head gets no event either, but is never purged.
  EXPECT_EQ(seen, std::vector<Probe*>{last});
  // Only the marked object behind the head was destroyed, so the count rises by one although two
  // objects were marked. The list closes over the gap, which makes last the head's next.
  EXPECT_EQ(Probe::destroyed, destroyedBefore + 1);
  EXPECT_EQ(QsaGetFirstObject(), head);
  EXPECT_EQ(head->GetNext(), last);
  QsaPurgeObjects();
  EXPECT_EQ(QsaGetFirstObject(), head);
}

TEST_F(ObjectList, HandlerDeletingItsObjectEndsTheWalk) {
  new Probe(&seen);
  auto* victim = new Probe(&seen);
  auto* after = new Probe(&seen);
  victim->onEvent = [](Probe* self) { delete self; };
  TQsaEvent event;
  EXPECT_EQ(QsaDispatchEvent(&event), kQsaOk);
  // The probe before the victim and the victim itself were visited. The walk cannot go on from a
  // deleted object, so it stops with kQsaOk and the third probe gets no event.
  EXPECT_EQ(seen.size(), 2u);
  // seen.back() points to the deleted victim, so it may be compared but not dereferenced.
  EXPECT_NE(seen.back(), after);
  EXPECT_EQ(QsaGetFirstObject()->GetNext(), after);
}

TEST_F(ObjectList, ListOrderHeadAndSearch) {
  auto* a = new Probe(&seen);
  auto* b = new Probe(&seen);
  auto* c = new Probe(&seen);
  // Moves c from the end to the front and keeps the others in order: a, b, c becomes c, a, b.
  QsaSetFirstObject(c);
  EXPECT_EQ(QsaGetFirstObject(), c);
  EXPECT_EQ(c->GetNext(), a);
  EXPECT_EQ(a->GetNext(), b);
  EXPECT_EQ(b->GetNext(), nullptr);
  EXPECT_EQ(QsaFindObject(b), b);
  // A null predicate accepts any object, and the search starts after the given one. With a null
  // start, as in the next check, it begins at the head.
  EXPECT_EQ(QsaFindNextObject(nullptr, a), b);
  EXPECT_EQ(QsaFindNextObject([&](TQsaObject* o) { return o == b; }, nullptr), b);
  // Lives on the stack, so it must be out of the list before TearDown deletes what remains.
  Probe outsider(&seen);
  c->Unlink(&outsider);  // the outsider is last in the chain
  EXPECT_EQ(QsaFindNextObject(nullptr, &outsider), nullptr);
  delete c;  // a destroyed head is replaced by its next
  EXPECT_EQ(QsaGetFirstObject(), a);
  int visited = 0;
  // The callback answers 0 on the first visit and 5 on the second. Only a and b are left in the
  // list by now.
  QsaForEachObject([](void* count, TQsaObject*, void*) -> QsaStatus { return ++*static_cast<int*>(count) == 2 ? 5 : 0; },
                   &visited, nullptr);
  EXPECT_EQ(visited, 2);
}

TEST(ObjectModel, DisposeObjectDeletesThroughTheDestructor) {
  struct Base {
    virtual ~Base() = default;
  };
  struct Derived : Base {
    explicit Derived(int* destroyed) : destroyed_(destroyed) {}
    ~Derived() override { ++*destroyed_; }
    int* destroyed_;
  };
  int destroyed = 0;
  // The pointer is held as a Base, so Derived's destructor is reached only because Base declares
  // its own virtual.
  QsaDisposeObject<Base>(new Derived(&destroyed));
  EXPECT_EQ(destroyed, 1);
  QsaDisposeObject<Base>(nullptr);  // ignored
  EXPECT_EQ(destroyed, 1);
}

TEST(ObjectModel, ReferenceCounting) {
  auto* object = new TQsaElement;
  object->AddRef();
  object->AddRef();
  // The creator's own reference is not counted here. Two AddRef calls give 2 but need three
  // Release calls, which answer the references left: 2, 1 and 0.
  EXPECT_EQ(object->GetExtraRefCount(), 2);
  EXPECT_EQ(object->Release(), 2);
  EXPECT_EQ(object->Release(), 1);
  EXPECT_EQ(object->Release(), 0);  // deleted; the sanitizer checks it
}

TEST(ObjectModel, EventFieldsKeepTheirNeighbours) {
  TQsaEvent event;
  event.SetItem(3);
  event.SetMenu(129);
  EXPECT_EQ(event.GetItem(), 3);
  EXPECT_EQ(event.GetMenu(), 129);
  event.SetDoubleClick(true);
  event.SetSpinState(5);
  // Bit 0 is the double click and the spin state starts at bit 1, so the value is 1 | 10 = 11. The
  // right click below uses bit 1 too, so it shares that bit with the spin state.
  EXPECT_EQ(event.GetParam(), 0x1u | (5u << 1));
  event.SetSpinState(0);
  EXPECT_EQ(event.GetParam(), 0x1u);
  event.SetRightClick(true);
  event.SetDoubleClick(false);
  EXPECT_EQ(event.GetParam(), 0x2u);
  event.SetMessage(0x114, 2, 9);
  event.Reset();
  EXPECT_EQ(event.GetKind(), 0);
  EXPECT_EQ(event.GetParam(), 0u);
  EXPECT_EQ(event.GetMessage(), 0x114u);  // the message survives a reset

  // Word 1 holds the entry count and entries of three words start at word 2. Entry 1 thus begins
  // at index 2 + 3 * 1 = 5 and reads 4, 5, 6; index 2 equals the count and is refused. The event
  // keeps only the array's address, so the array must outlive its use.
  const uint32_t drop[] = {0, 2, 1, 2, 3, 4, 5, 6};
  event.SetParam(reinterpret_cast<uintptr_t>(drop));
  EXPECT_EQ(event.GetDropDataCount(), 2);
  uint32_t words[3];
  ASSERT_EQ(event.GetDropDataEntry(1, words), kQsaOk);
  EXPECT_EQ(words[2], 6u);
  EXPECT_EQ(event.GetDropDataEntry(2, words), kQsaBadArgument);
  EXPECT_EQ(event.GetDropDataEntry(0, nullptr), kQsaBadArgument);
  // An entry as a block: the address in words 0 and 1, the byte count in 2.
  static const char bytes[] = "block";
  const uint64_t address = reinterpret_cast<uintptr_t>(bytes);
  // The 64-bit address is split with its low half first.
  const uint32_t oneBlock[] = {0, 1, uint32_t(address), uint32_t(address >> 32), 5};
  event.SetParam(reinterpret_cast<uintptr_t>(oneBlock));
  QsaDropDataBlock block{};
  ASSERT_EQ(event.GetDropDataBlock(0, &block), kQsaOk);
  EXPECT_EQ(block.data, bytes);
  EXPECT_EQ(block.size, 5u);
  EXPECT_EQ(event.GetDropDataBlock(1, &block), kQsaBadArgument);
  EXPECT_EQ(event.GetDropDataBlock(0, nullptr), kQsaBadArgument);
}

TEST(ObjectModel, EventKindsRouteToTheirHandlers) {
  struct Router : TQsaElement {
    int32_t last = -1;
    QsaStatus OnKeyDown(TQsaEvent*) override { return last = 3, kQsaOk; }
    QsaStatus OnMenuCommand(TQsaEvent*) override { return last = 27, kQsaOk; }
    QsaStatus HandleCommand(TQsaEvent*, int32_t command) override { return last = command, kQsaOk; }
  } router;
  TQsaEvent event;
  event.SetKind(5);
  router.HandleEvent(&event);
  EXPECT_EQ(router.last, 3);
  event.SetKind(27);
  router.HandleEvent(&event);
  EXPECT_EQ(router.last, 27);
  // Sets the kind as well as the command: the event was of kind 27 until now, yet it reaches
  // HandleCommand.
  event.SetCommandEvent(nullptr, 444, 0);
  router.HandleEvent(&event);
  EXPECT_EQ(router.last, 444);
  // Router does not override the handlers for kinds 28 and 7, so these are the base class's
  // answers.
  event.SetKind(28);
  EXPECT_EQ(router.HandleEvent(&event), kQsaScrollBase);
  event.SetKind(7);
  EXPECT_EQ(router.HandleEvent(&event), kQsaOk);
}

}  // namespace
