// Generated sequences: a fault of the monitor's route that begins at a
// moment of a run or of its give-back (the monitor falls silent, refuses
// what is written, delivers a reply it gave before again, or its table
// items fail), one such fault in each of two runs, what its user then
// does with the monitor, and how the next two runs end.  A faulty run
// tells why it ended (the monitor did not take what it was sent; a run its
// host stopped, as stopped; one stale reply changes nothing) and, of what
// it could not set back, exactly what the monitor, as it now stands, shows
// otherwise than what its user last set: each control with the value they
// set, the preset, the table (which a load the monitor refused whole left
// as it was); its report says only what is so.  The monitor then answers
// again, and its user sets it their own way in its menu, or leaves it:
// each of the next two runs gives back what the user last set, and tells
// nothing but what it could not set back of that (over USB a factory
// preset).  A run started while the monitor is still silent tells again
// what is not back of the state before the faulty one, which stays what
// the user last set.
//
// GIVE_BACK_ROWS chooses the rows: unset, the sample CI runs (every
// moment of a run's start and end and of its give-back, every fourth
// between, the user's acts and the endings in turn where the moments are
// many, and a sample of the pairs), until a row misbehaves; "sample", the
// same rows, every one run and those that misbehave counted; "all", every
// moment crossed with every act and ending and the pairs at every fifth
// moment, counted so.
#include "monitorcontrol/precal/tests/give_back_bench.h"

namespace give_back_run {

enum class Fault {
  kSilent,                   // DDC/CI: the monitor stops answering, from a reading of the run on
  kWritesRefused,            // DDC/CI: no frame written is acknowledged, from a reading on
  kSilentThroughTheNextRun,  // DDC/CI: silent as kSilent, and still so as the next run is started
  kSilentFromCall,           // the monitor stops answering from a call of the run on
  kStaleReply,               // DDC/CI: one reply read in the run is the one delivered before
  kSilentAtGiveBack,         // stopped by its host, the monitor falls silent from a call of its give-back on
  kStaleReplyAtGiveBack,     // DDC/CI: stopped by its host, one reply read as it is given back is the one before
  kSilentAsLeft,             // the run ends well and is left; silent from a call of its give-back on
  kStaleReplyAsLeft,         // DDC/CI: the run ends well and is left; one reply of its give-back is the one before
  kTableWritesRefused,       // USB: the monitor refuses table writes
  kTableUnreadable,          // USB: its table items refuse reads from the run's start, and writes
};
enum class UserAct { kNothing, kAnotherPreset, kAnotherLevel, kOwnValueForRefused, kTableReset, kTableLoaded };
enum class Ending { kStoppedMidway, kLeftAfterItsEnd };

std::string FaultName(Fault fault, int moment) {
  const char* names[] = {"the monitor silent from reading ",
                         "its writes refused from reading ",
                         "the monitor silent through the next run from reading ",
                         "the monitor silent from call ",
                         "a stale reply at call ",
                         "stopped at its middle, the monitor silent as given back after call ",
                         "stopped at its middle, a stale reply as given back after call ",
                         "ended and left, the monitor silent as given back after call ",
                         "ended and left, a stale reply as given back at call ",
                         "its table writes refused after the run's table write ",
                         "its table unread, its table writes refused after the run's table write "};
  return names[int(fault)] + std::to_string(moment);
}

const char* UserActName(UserAct act) {
  const char* names[] = {"its user does nothing",
                         "its user chooses sRGB",
                         "its user sets a brightness (over USB a contrast) of their own",
                         "its user sets a control not taken back to a value of their own",
                         "its user resets the monitor's table",
                         "its user loads another table"};
  return names[int(act)];
}

// The USB monitor's table: one per channel (two_route::kUsbTable).
constexpr int kTableChannels = 3;

// The acts of a user over the route: the table only over USB, and over
// DDC/CI a value of their own for a control the monitor did not take back.
std::vector<UserAct> ActsOver(bool usb) {
  if (usb)
    return {UserAct::kNothing, UserAct::kAnotherPreset, UserAct::kAnotherLevel, UserAct::kTableReset,
            UserAct::kTableLoaded};
  return {UserAct::kNothing, UserAct::kAnotherPreset, UserAct::kAnotherLevel, UserAct::kOwnValueForRefused};
}

// The faulty run as its host hears of it: why it ended, and, of what it
// could not set back, exactly what differs on the monitor from before the
// run (the controls with the values they had, the preset, the table); and
// what its report says.
void ExpectToldAsItHappened(Bench* bench, const VirtualMonitor& monitor, const Seen& before,
                            const std::map<std::string, int>& menuBefore, int result, int ending,
                            const std::string& label) {
  SCOPED_TRACE(label);
  EXPECT_EQ(ending, result) << "why the run ended";
  const int told = bench->Told();
  std::map<std::string, int> toldValues, differing;
  for (const FoundControl& control : bench->Process()->givenBack.refused)
    toldValues[PhotometryControlName(control.index)] = control.value;
  for (const auto& [name, value] : MenuValues(monitor))
    if (menuBefore.at(name) != value) differing[name] = menuBefore.at(name);
  EXPECT_EQ((told & kNotBackControls) != 0, !toldValues.empty());
  EXPECT_EQ(differing, toldValues) << "the controls told, against those that differ, with their values before";
  const Seen left = bench->Look(monitor);
  EXPECT_EQ((told & kNotBackPreset) != 0, left.preset != before.preset) << "preset " << left.preset;
  const double tableMoved = KeptTablesDifference(before.kept, left.kept);
  EXPECT_EQ((told & kNotBackTable) != 0, tableMoved > 0) << "the table moved by " << tableMoved;
  ExpectReportTrue(monitor, before);
}

// What its user does, and the state they last set: the one before the
// faulty run with what they set in the monitor's menu since (a preset
// chosen; a control set, which, where it is a gain, leaves a factory
// preset for the user's, as on the monitor), and the table they set, else
// the one the runs after keep (tableKept's).
Seen DoByHand(Bench* bench, VirtualMonitor* monitor, bool usb, UserAct act, const Seen& before,
              const std::string& tableKept) {
  std::string kept = KeptWith(before.kept, tableKept);
  const auto set = [&](int code, int value) {
    monitor->SetVcp(code, value);
    kept = KeptAfterSetting(kept, code, value);
  };
  switch (act) {
    case UserAct::kNothing: break;
    case UserAct::kAnotherPreset: set(0x14, kVirtualPresetSrgb); break;
    case UserAct::kAnotherLevel: set(usb ? 0x12 : 0x10, 60); break;
    case UserAct::kOwnValueForRefused: {
      // Neither the value it had before the run nor the one it has now.
      const FoundControl& control = bench->Process()->givenBack.refused.front();
      int top = 0, now = 0;
      monitor->GetVcp(MenuCode(control.index), &top, &now);
      const int own = std::min<int>(control.value, now) - 3;
      set(MenuCode(control.index), own >= 0 ? own : std::max<int>(control.value, now) + 3);
      break;
    }
    case UserAct::kTableReset:
    case UserAct::kTableLoaded:
      SetTableByHand(bench, monitor, act == UserAct::kTableReset ? ByHand::kReset : ByHand::kLoaded);
      kept = KeptWith(before.kept, monitor->KeptSettings());
      break;
  }
  return bench->LookAs(kept);
}

// Whether kept settings hold the identity table, to within a step of the
// monitor's table words.
bool HoldsIdentity(const std::string& kept) {
  static const std::string identity = [] {
    ManualClock clock;
    return VirtualMonitor(&clock).KeptSettings();
  }();
  return KeptTablesDifference(kept, identity) <= 1.0 / 1023;
}

// The table the runs after a faulty run keep where its user does not set
// one: the one before it, where the faulty run left it so, or where the
// suite knows the table the faulty run left and the monitor still shows
// it; otherwise, and where that is the identity (a reset of the monitor's
// table shows the same), the table the faulty run left.
const std::string& TableKept(const std::string& before, const std::string& left, bool leftKnown) {
  if (KeptTablesDifference(before, left) == 0) return before;
  return leftKnown && !HoldsIdentity(left) ? before : left;
}

// A fault at its moment: a reading of the run, a call of the run or of its
// give-back (over DDC/CI a bus call, over USB a call of the library's
// items), or a table write.
struct Moment {
  Fault fault;
  int at;
};

// A row of the generated table: the faulty runs (one, or two one after
// the other), the user's act and the order in which the next two runs
// end.
struct SequenceRow {
  std::vector<Moment> faults;
  size_t act, order;
};

// How a fault's moments meet the user's acts and the orders of the next
// two runs: the acts taking the moments in turn, and the orders in turn
// over those; every act at every moment, the orders in turn; or every act
// and both orders at every moment.
enum class Crossing { kInTurn, kEveryAct, kEveryActAndOrder };

void AddSequenceRows(Fault fault, const std::vector<int>& moments, size_t acts, Crossing crossing,
                     std::vector<SequenceRow>* rows) {
  for (size_t k = 0; k < moments.size(); ++k) {
    if (crossing == Crossing::kInTurn) {
      rows->push_back({{{fault, moments[k]}}, k % acts, (k / acts) % 2});
      continue;
    }
    for (size_t act = 0; act < acts; ++act) {
      if (crossing == Crossing::kEveryAct) rows->push_back({{{fault, moments[k]}}, act, (k + act) % 2});
      if (crossing == Crossing::kEveryActAndOrder)
        for (size_t order = 0; order < 2; ++order) rows->push_back({{{fault, moments[k]}}, act, order});
    }
  }
}

// Every step-th of the moments.
std::vector<int> EveryStep(const std::vector<int>& moments, size_t step) {
  std::vector<int> taken;
  for (size_t k = 0; k < moments.size(); k += step) taken.push_back(moments[k]);
  return taken;
}

// n of the moments, spread evenly over them.
std::vector<int> Spread(const std::vector<int>& moments, size_t n) {
  std::vector<int> taken;
  for (size_t k = 0; k < n && k < moments.size(); ++k) taken.push_back(moments[k * moments.size() / n]);
  return taken;
}

// The moments up to the first and from the last given, and every step-th
// of those between.
std::vector<int> EndsAndEveryStep(const std::vector<int>& moments, int first, int last, size_t step) {
  std::vector<int> taken;
  size_t between = 0;
  for (const int moment : moments)
    if (moment <= first || moment >= last || between++ % step == 0) taken.push_back(moment);
  return taken;
}

std::vector<int> Count(int n, int step = 1) {
  std::vector<int> moments;
  for (int k = 0; k < n; k += step) moments.push_back(k);
  return moments;
}

// A starting state of the generated table: the route, the preset its user
// left the monitor in, and whether the suite holds a run of it kept before.
struct SequenceStart {
  bool usb;
  int preset;
  bool keptBefore;
};

// The monitor as its user left it, or with a run kept before.
VirtualMonitor* Begin(Bench* bench, const SequenceStart& start) {
  VirtualMonitor* monitor = bench->SetUp(start.usb, start.preset, Table::kOwn);
  if (!monitor || !start.keptBefore) return monitor;
  if (bench->Run() != kRunCompleted) return nullptr;
  bench->Process()->KeepRun();
  bench->Process()->Monitor()->WriteMonitorDsdb();
  return monitor;
}

// The moments of a whole run from a starting state, without a fault: its
// readings; its calls and those that read a reply (DDC/CI), and how many
// it had made as it showed its first and its last patch; those of its
// give-back as it is left after its end, and as it is stopped at its
// middle, from the stop on; its table writes; and the monitor as it left
// it.
struct RunMoments {
  size_t readings = 0;
  std::vector<int> calls, reads, leftCalls, leftReads, stopCalls, tableWrites;
  int callsAtFirstPatch = 0, callsAtLastPatch = 0;
  std::string runKept;
};

// The calls made over the route since the count given, and those among
// them that read a reply over DDC/CI (whose calls were cleared then).
void TakeCalls(Bench* bench, bool usb, int since, std::vector<int>* calls, std::vector<int>* reads) {
  *calls = Count(bench->RouteCalls(usb) - since + 1);
  if (usb) return;
  const std::vector<VirtualI2cCall>& made = bench->Bus().Calls();
  for (size_t k = 0; k < made.size(); ++k)
    if (made[k].request == kI2cReadReply) reads->push_back(int(k));
}

RunMoments MeasureRun(Bench* bench, VirtualMonitor* monitor, const SequenceStart& start, const std::string& state) {
  RunMoments moments;
  const Seen found = bench->Look(*monitor);
  const int tableWritesBefore = bench->UsbDevice().TableWritesTaken();
  bench->Bus().ClearCalls();
  int since = bench->RouteCalls(start.usb);
  std::vector<int> callsAtPatches;
  g_screen.eachPatch = [&] { callsAtPatches.push_back(bench->RouteCalls(start.usb) - since); };
  EXPECT_EQ(kRunCompleted, bench->Run()) << state << ", a whole run";
  g_screen.eachPatch = nullptr;
  if (callsAtPatches.empty()) return moments;
  moments.callsAtFirstPatch = callsAtPatches.front();
  moments.callsAtLastPatch = callsAtPatches.back();
  moments.readings = bench->Readings();
  TakeCalls(bench, start.usb, since, &moments.calls, &moments.reads);
  moments.calls.pop_back();  // a silence after its last call is none in the run
  moments.tableWrites = Count(bench->UsbDevice().TableWritesTaken() - tableWritesBefore);
  moments.runKept = monitor->KeptSettings();
  bench->Bus().ClearCalls();
  since = bench->RouteCalls(start.usb);
  EXPECT_TRUE(GiveHeldRunBack(bench->Process())) << state;
  TakeCalls(bench, start.usb, since, &moments.leftCalls, &moments.leftReads);
  ExpectGivenBack(bench, monitor, found, state + ", a whole run, left");
  int callsAtStop = 0;
  bench->Bus().ClearCalls();
  EXPECT_EQ(kRunStopped, bench->RunWithFault(
                             moments.readings / 2, [&] { callsAtStop = bench->RouteCalls(start.usb); },
                             moments.readings / 2));
  moments.stopCalls = Count(bench->RouteCalls(start.usb) - callsAtStop + 1);
  return moments;
}

// The faults of a route and the moments each begins at; in the sample,
// the calls and reads of a run up to its first patch and from its last
// (where it sets its starting controls and reads the preset it works in,
// and where the monitor keeps the run), every fourth between (the
// readings' faults begin between patches too).
std::vector<std::pair<Fault, std::vector<int>>> FaultMoments(bool usb, const RunMoments& m, bool all) {
  const auto sample = [&](const std::vector<int>& moments) {
    return all ? moments : EndsAndEveryStep(moments, m.callsAtFirstPatch, m.callsAtLastPatch, 4);
  };
  if (usb)
    return {{Fault::kTableWritesRefused, m.tableWrites}, {Fault::kTableUnreadable, m.tableWrites},
            {Fault::kSilentFromCall, sample(m.calls)},   {Fault::kSilentAtGiveBack, m.stopCalls},
            {Fault::kSilentAsLeft, m.leftCalls}};
  const std::vector<int> readings = Count(int(m.readings));
  return {{Fault::kSilent, readings},
          {Fault::kWritesRefused, readings},
          {Fault::kSilentThroughTheNextRun, Count(int(m.readings), 3)},
          {Fault::kSilentFromCall, sample(m.calls)},
          {Fault::kStaleReply, sample(m.reads)},
          {Fault::kSilentAtGiveBack, m.stopCalls},
          {Fault::kStaleReplyAtGiveBack, m.stopCalls},
          {Fault::kSilentAsLeft, m.leftCalls},
          {Fault::kStaleReplyAsLeft, m.leftReads}};
}

// Which rows run (GIVE_BACK_ROWS, above).
enum class RowsRun { kSampleUntilOneMisbehaves, kSample, kAll };

RowsRun RowsToRun() {
  const char* rows = std::getenv("GIVE_BACK_ROWS");
  const std::string chosen = rows ? rows : "";
  return chosen == "all" ? RowsRun::kAll : chosen == "sample" ? RowsRun::kSample : RowsRun::kSampleUntilOneMisbehaves;
}

// The rows of a starting state.  In the sample, a fault whose moments are
// many takes the acts in turn; the faults over DDC/CI as a stopped run is
// given back and over USB at its table writes cross every act.  Pairs of
// faults, a silence or a stale reply in each of two runs, take the acts
// and the orders in turn over moments of each: in the sample four of the
// first run's spread over it and three of the second's, in all rows every
// fifth.  All rows cross every moment with every act and both orders.
std::vector<SequenceRow> SequenceRows(bool usb, const RunMoments& m, size_t acts, bool all) {
  std::vector<SequenceRow> rows;
  for (const auto& [fault, moments] : FaultMoments(usb, m, all)) {
    const bool crossed = (!usb && (fault == Fault::kSilentAtGiveBack || fault == Fault::kStaleReplyAtGiveBack)) ||
                         fault == Fault::kTableWritesRefused || fault == Fault::kTableUnreadable;
    const Crossing crossing = all ? Crossing::kEveryActAndOrder : crossed ? Crossing::kEveryAct : Crossing::kInTurn;
    AddSequenceRows(fault, moments, acts, crossing, &rows);
  }
  const std::vector<Fault> paired =
      usb ? std::vector<Fault>{Fault::kSilentFromCall} : std::vector<Fault>{Fault::kSilentFromCall, Fault::kStaleReply};
  const auto momentsOf = [&](Fault fault) { return fault == Fault::kStaleReply ? m.reads : m.calls; };
  size_t turn = 0;
  for (const Fault first : paired) {
    for (const Fault second : paired) {
      for (const int a : all ? EveryStep(momentsOf(first), 5) : Spread(momentsOf(first), 4))
        for (const int b : all ? EveryStep(momentsOf(second), 5) : Spread(momentsOf(second), 3)) {
          rows.push_back({{{first, a}, {second, b}}, turn % acts, (turn / acts) % 2});
          ++turn;
        }
    }
  }
  return rows;
}

// The run with the fault at its moment (a reading; a call of the run; a
// call of the give-back of a run stopped at its middle, from the stop on;
// a table write); one to be left after its end gets its fault once it is
// held.
int FaultyRun(Bench* bench, bool usb, const Moment& moment, size_t middle) {
  const int at = moment.at;
  switch (moment.fault) {
    case Fault::kSilent:
    case Fault::kSilentThroughTheNextRun:
      return bench->RunWithFault(at, [bench] { bench->Bus().SetFault(VirtualDdcFault::kSilent); });
    case Fault::kWritesRefused:
      return bench->RunWithFault(at, [bench] { bench->Bus().SetFault(VirtualDdcFault::kNak); });
    case Fault::kSilentFromCall:
      bench->Silence(usb, at);
      return bench->Run();
    case Fault::kStaleReply:
      bench->Bus().SetFault(VirtualDdcFault::kStaleReply, 1, at);
      return bench->Run();
    case Fault::kSilentAtGiveBack:
      return bench->RunWithFault(middle, [bench, usb, at] { bench->Silence(usb, at); }, middle);
    case Fault::kStaleReplyAtGiveBack:
      return bench->RunWithFault(
          middle, [bench, at] { bench->Bus().SetFault(VirtualDdcFault::kStaleReply, 1, at); }, middle);
    case Fault::kSilentAsLeft:
    case Fault::kStaleReplyAsLeft:
      return bench->Run();
    case Fault::kTableWritesRefused:
    case Fault::kTableUnreadable:
      bench->UsbDevice().SetTableFault(moment.fault == Fault::kTableUnreadable, at);
      return bench->Run();
  }
  return -1;
}

// Why the faulty run ought to end: a run stopped by its host stopped; a
// run whose fault comes as it is left, or that saw one stale reply, ended
// well; a run whose monitor fell silent or refused table writes ended well
// only where the monitor had kept the run before (DDC/CI: it took the
// run's settings to keep; USB: it took the run's whole table, which the
// run loads last, before the video card's ramp loads it again), else the
// monitor did not take what the run sent it.
int EndingOf(Fault fault, bool keptByMonitor) {
  switch (fault) {
    case Fault::kStaleReply:
    case Fault::kSilentAsLeft:
    case Fault::kStaleReplyAsLeft: return kRunCompleted;
    case Fault::kSilentAtGiveBack:
    case Fault::kStaleReplyAtGiveBack: return kRunStopped;
    case Fault::kSilentFromCall:
    case Fault::kTableWritesRefused:
    case Fault::kTableUnreadable: return keptByMonitor ? kRunCompleted : kRunMonitorRefused;
    default: return kRunMonitorRefused;
  }
}

// A faulty run, the run that ended well left with its fault still on (a
// silence that came after the monitor kept the run; one that comes as it
// is left) or, where the monitor refused table writes only after it kept
// the run, once it answers again; and what it told, judged.
void FaultyRunJudged(Bench* bench, VirtualMonitor* monitor, bool usb, const Moment& moment, const RunMoments& m,
                     const Seen& before, const std::map<std::string, int>& menuBefore, const std::string& label) {
  const int savesBefore = monitor->SaveCount(), tableWritesBefore = bench->UsbDevice().TableWritesTaken();
  const int result = FaultyRun(bench, usb, moment, m.readings / 2);
  const int tableWrites = bench->UsbDevice().TableWritesTaken() - tableWritesBefore;
  const bool keptByMonitor =
      usb ? tableWrites >= int(m.tableWrites.size()) - kTableChannels : monitor->SaveCount() > savesBefore;
  if (result == kRunCompleted) {
    if (moment.fault == Fault::kTableWritesRefused || moment.fault == Fault::kTableUnreadable)
      bench->UsbDevice().SetTableFault(false, -1);
    if (moment.fault == Fault::kSilentAsLeft) bench->Silence(usb, moment.at);
    if (moment.fault == Fault::kStaleReplyAsLeft) bench->Bus().SetFault(VirtualDdcFault::kStaleReply, 1, moment.at);
    EXPECT_TRUE(GiveHeldRunBack(bench->Process())) << label;
  }
  ExpectToldAsItHappened(bench, *monitor, before, menuBefore, result, EndingOf(moment.fault, keptByMonitor), label);
  if (moment.fault == Fault::kSilentThroughTheNextRun)
    ExpectToldAsItHappened(bench, *monitor, before, menuBefore, bench->Run(), kRunMonitorRefused,
                           label + ", then a run started while the monitor is still silent");
  bench->Answer();
}

// One run after the faulty ones, ending as given; what it gives back is
// judged against the state the user last set.
void RunAfter(Bench* bench, VirtualMonitor* monitor, const Seen& userSet, Ending ending, size_t readings,
              const std::string& label) {
  if (ending == Ending::kLeftAfterItsEnd) {
    RunToItsEnd(bench, monitor, userSet, label);
    return;
  }
  ASSERT_EQ(kRunStopped, bench->Run(readings / 2)) << label << ", stopped";
  ExpectGivenBack(bench, monitor, userSet, label + ", stopped");
}

// One row, from the monitor as its user left it (or with a run kept
// before); it ends with its faulty runs where its user's act does not
// apply (a value of their own for a control not taken back where every
// control was).
void RunRow(Bench* bench, const SequenceStart& start, const RunMoments& m, const SequenceRow& row,
            const std::string& label) {
  VirtualMonitor* monitor = Begin(bench, start);
  ASSERT_NE(monitor, nullptr) << label << ": no monitor";
  bench->Bus().ClearCalls();
  const Seen before = bench->Look(*monitor);
  const std::map<std::string, int> menuBefore = MenuValues(*monitor);
  // After a faulty run the table the user last set is the one the runs
  // after it keep (TableKept); the controls and preset stay those before.
  std::string tableKept = before.kept;
  for (size_t k = 0; k < row.faults.size(); ++k) {
    const Moment& moment = row.faults[k];
    const Seen lastSet = k ? bench->LookAs(KeptWith(before.kept, tableKept)) : before;
    FaultyRunJudged(bench, monitor, start.usb, moment, m, lastSet, menuBefore,
                    label + (k ? ": the second faulty run" : ": the faulty run"));
    // The suite knows the table the faulty run left where the table items
    // answer reads, or where the run's start loaded the identity whole (the
    // suite held a table: a run kept before) before its writes were
    // refused; a load is a write per channel.
    const bool leftKnown =
        moment.fault != Fault::kTableUnreadable || (start.keptBefore && moment.at >= kTableChannels);
    tableKept = TableKept(tableKept, monitor->KeptSettings(), leftKnown);
  }
  const UserAct act = ActsOver(start.usb)[row.act];
  if (act == UserAct::kOwnValueForRefused && bench->Process()->givenBack.refused.empty()) return;
  const Seen userSet = DoByHand(bench, monitor, start.usb, act, before, tableKept);
  const Ending second = row.order == 0 ? Ending::kStoppedMidway : Ending::kLeftAfterItsEnd;
  const Ending third = row.order == 0 ? Ending::kLeftAfterItsEnd : Ending::kStoppedMidway;
  RunAfter(bench, monitor, userSet, second, m.readings, label + ": the second run");
  RunAfter(bench, monitor, userSet, third, m.readings, label + ": the third run");
}

std::string RowLabel(const std::string& state, const SequenceRow& row, UserAct act) {
  std::string label = state;
  for (const Moment& moment : row.faults) label += ", " + FaultName(moment.fault, moment.at);
  return label + ", " + UserActName(act) +
         (row.order == 0 ? ", then a run stopped and one left" : ", then a run left and one stopped");
}

// The failures recorded so far in the running test.
int FailuresSoFar() {
  return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

// Every moment of a run and of its give-back for each fault of each route,
// and pairs of faults over two runs (SequenceRows), with what the user
// then does and the order in which the next two runs end stopped and
// left.  Each row starts from the monitor as its user left it.
TEST_F(GiveBackRunTest, WhatTheUserLastSetIsKeptAfterEveryFault) {
  Bench bench("office");
  ASSERT_TRUE(bench.Ok());
  const RowsRun rowsRun = RowsToRun();
  const SequenceStart starts[] = {{false, kVirtualPreset6500, false},
                                  {false, kVirtualPresetUser, true},
                                  {true, kVirtualPreset6500, false},
                                  {true, kVirtualPresetUser, true}};
  int rowsOver[2] = {}, misbehavedOver[2] = {};
  for (const SequenceStart& start : starts) {
    const std::string state = std::string(start.usb ? "over USB" : "over DDC/CI") + " in preset " +
                              std::to_string(start.preset) + (start.keptBefore ? ", a run kept before" : "");
    VirtualMonitor* monitor = Begin(&bench, start);
    ASSERT_NE(monitor, nullptr) << state;
    const int failuresBefore = FailuresSoFar();
    const RunMoments m = MeasureRun(&bench, monitor, start, state);
    ASSERT_EQ(failuresBefore, FailuresSoFar()) << state;
    const size_t acts = ActsOver(start.usb).size();
    for (const SequenceRow& row : SequenceRows(start.usb, m, acts, rowsRun == RowsRun::kAll)) {
      const int failuresBefore = FailuresSoFar();
      RunRow(&bench, start, m, row, RowLabel(state, row, ActsOver(start.usb)[row.act]));
      ++rowsOver[start.usb];
      if (FailuresSoFar() == failuresBefore) continue;
      ++misbehavedOver[start.usb];
      if (rowsRun == RowsRun::kSampleUntilOneMisbehaves) return;
    }
  }
  std::printf("Rows misbehaving: over DDC/CI %d of %d, over USB %d of %d\n", misbehavedOver[0], rowsOver[0],
              misbehavedOver[1], rowsOver[1]);
}

// A monitor that falls silent a moment (a few calls) at each call of a
// run up to its first patch, as it reads what it will change, sets its
// starting controls and reads the preset it works in, then answers again:
// the run, left where it ended well, leaves the monitor as found, or tells
// exactly what differs; the next run, left too, leaves it as found.
TEST_F(GiveBackRunTest, AMomentsSilenceAsARunStartsLosesNothing) {
  Bench bench("office");
  ASSERT_TRUE(bench.Ok());
  for (const SequenceStart& start : {SequenceStart{false, kVirtualPreset6500, false},
                                     SequenceStart{false, kVirtualPresetUser, true}}) {
    VirtualMonitor* monitor = Begin(&bench, start);
    ASSERT_NE(monitor, nullptr);
    const int firstPatch = MeasureRun(&bench, monitor, start, "a moment's silence").callsAtFirstPatch;
    for (const int calls : {3, 10})
      for (int at = 0; at <= firstPatch; ++at) {
        const std::string label = "in preset " + std::to_string(start.preset) + ", silent " + std::to_string(calls) +
                                  " calls from call " + std::to_string(at);
        monitor = Begin(&bench, start);
        ASSERT_NE(monitor, nullptr) << label;
        const Seen found = bench.Look(*monitor);
        bench.Bus().ClearCalls();
        bench.Bus().SetFault(VirtualDdcFault::kSilent, calls, at);
        if (bench.Run() == kRunCompleted) GiveHeldRunBack(bench.Process());
        const int told = bench.Told();
        const Seen left = bench.Look(*monitor);
        EXPECT_EQ((told & kNotBackControls) != 0, WithoutPreset(left.controls) != WithoutPreset(found.controls))
            << label << ": controls not back told";
        EXPECT_EQ((told & kNotBackPreset) != 0, left.preset != found.preset) << label << ": preset not back told";
        bench.Answer();
        if (bench.Run() == kRunCompleted) GiveHeldRunBack(bench.Process());
        EXPECT_EQ(found.controls, bench.Look(*monitor).controls) << label << ", then a run left";
      }
  }
}

}  // namespace give_back_run
