// The visible-neighbour selection against a plain scan written here: the
// same patches in the same order, ties and exact hits included, on random
// sets, lattices full of equal distances and the real printing chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "engine/printer/printer_model.h"
#include "engine/printer/tests/printer_test_sets.h"

namespace {

using printer_test::SetPtr;

struct Near {
  double distance;
  int32_t index;
  std::vector<double> difference;  // colour - patch
};

Near Measure(const QsaMeasData* set, int i, const double* colour, int c) {
  double patch[10] = {};
  QsaMeasDataGetPatch(set, i, patch);
  Near p{0, i, std::vector<double>(c)};
  for (int k = 0; k < c; ++k) {
    p.difference[k] = colour[k] - patch[k];
    p.distance += p.difference[k] * p.difference[k];
  }
  return p;
}

double Farthest(const std::vector<Near>& list) {
  double farthest = 0;
  for (const Near& p : list)
    if (p.distance > farthest) farthest = p.distance;
  return farthest;
}

// Every patch in turn: one within the hit distance is the answer alone;
// the first 100 fill the list; a nearer one than the farthest takes the
// place of the first that lies within the hit distance of the farthest.
std::vector<Near> NearestHundred(const QsaMeasData* set, const double* colour, int c, bool* hit) {
  std::vector<Near> list;
  for (int i = 0; i < QsaMeasDataGetCount(set); ++i) {
    Near p = Measure(set, i, colour, c);
    if (p.distance < kQsaPatchHitDistance) {
      *hit = true;
      return {p};
    }
    const double farthest = Farthest(list);
    if (list.size() < 100) {
      list.push_back(p);
    } else if (p.distance < farthest) {
      for (Near& q : list) {
        if (q.distance > farthest - kQsaPatchHitDistance) {
          q = p;
          break;
        }
      }
    }
  }
  *hit = false;
  return list;
}

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0;
  for (size_t k = 0; k < a.size(); ++k) sum += a[k] * b[k];
  return sum;
}

// The nearest of the rest goes to the front (a later one only when nearer
// by more than the hit distance); every one behind it as seen from the
// colour is dropped, the last one taking its place.
std::vector<int32_t> Reference(const QsaMeasData* set, const double* colour) {
  const int c = std::min<int>(QsaColorSpaceChannels(QsaMeasDataGetColorSpace(set)), 10);
  bool hit = false;
  std::vector<Near> list = NearestHundred(set, colour, c, &hit);
  for (size_t front = 0; !hit && front < list.size(); ++front) {
    size_t best = front;
    double smallest = 1e30;
    for (size_t j = front; j < list.size(); ++j) {
      if (list[j].distance < smallest - kQsaPatchHitDistance) {
        smallest = list[j].distance;
        best = j;
      }
    }
    std::swap(list[front], list[best]);
    for (size_t j = front + 1; j < list.size();) {
      if (Dot(list[front].difference, list[j].difference) - kQsaPatchHitDistance > list[front].distance) {
        list[j] = list.back();
        list.pop_back();
      } else {
        ++j;
      }
    }
  }
  std::vector<int32_t> indices;
  for (const Near& p : list) indices.push_back(p.index);
  return indices;
}

std::vector<int32_t> Selected(const QsaMeasData* set, const double* colour) {
  int32_t count = -1, indices[kQsaNeighbourRoom];
  EXPECT_EQ(QsaSelectVisibleNeighbours(set, colour, &count, indices), kQsaOk);
  return std::vector<int32_t>(indices, indices + std::max(count, 0));
}

using Colour = std::vector<double>;

// Counts the colours whose selection differs from the reference's and
// returns how many of them selected a patch alone.
int ExpectSameAsReference(const QsaMeasData* set, const std::vector<Colour>& colours, const char* what) {
  int alone = 0, differing = 0;
  for (size_t i = 0; i < colours.size(); ++i) {
    const std::vector<int32_t> expected = Reference(set, colours[i].data());
    if (Selected(set, colours[i].data()) != expected && ++differing <= 3)
      ADD_FAILURE() << what << ": colour " << i << " (" << colours[i][0] << ", " << colours[i][1] << ", "
                    << colours[i][2] << ") selects otherwise than the plain scan";
    alone += expected.size() == 1;
  }
  EXPECT_EQ(differing, 0) << what << ": of " << colours.size() << " colours";
  return alone;
}

Colour PatchOf(const QsaMeasData* set, int i) {
  Colour p(10, 0.0);
  QsaMeasDataGetPatch(set, i, p.data());
  return p;
}

// Colours of every kind round the set's patches: random ones over the
// range, patches met exactly, within and just beyond the hit distance,
// and the middle of two patches (two equal distances).
std::vector<Colour> ColoursAround(const QsaMeasData* set, double lo, double hi, std::mt19937* random) {
  const int n = QsaMeasDataGetCount(set), c = QsaColorSpaceChannels(QsaMeasDataGetColorSpace(set));
  std::uniform_real_distribution<double> value(lo, hi);
  std::uniform_int_distribution<int> patch(0, n - 1);
  std::vector<Colour> colours;
  for (int i = 0; i < 60; ++i) {
    Colour x(10, 0.0);
    for (int k = 0; k < c; ++k) x[k] = value(*random);
    colours.push_back(x);
  }
  for (double offset : {0.0, 4e-4, 7e-4}) {
    for (int i = 0; i < 15; ++i) {
      Colour x = PatchOf(set, patch(*random));
      for (int k = 0; k < c; ++k) x[k] += offset;
      colours.push_back(x);
    }
  }
  for (int i = 0; i < 30; ++i) {
    const Colour a = PatchOf(set, patch(*random)), b = PatchOf(set, patch(*random));
    Colour x(10, 0.0);
    for (int k = 0; k < c; ++k) x[k] = 0.5 * (a[k] + b[k]);
    colours.push_back(x);
  }
  return colours;
}

SetPtr RandomSet(icColorSpaceSignature space, int n, double lo, double hi, double step, std::mt19937* random) {
  const int c = QsaColorSpaceChannels(space);
  std::uniform_real_distribution<double> value(lo, hi);
  SetPtr set(QsaMeasDataNew(space, n, 0));
  for (int i = 0; i < n; ++i) {
    double p[10] = {};
    for (int k = 0; k < c; ++k) p[k] = step > 0 ? step * std::round(value(*random) / step) : value(*random);
    QsaMeasDataSetPatch(set.get(), i, p);
  }
  return set;
}

// Sets of fewer, exactly and more than 100 patches, spread freely or on a
// coarse lattice (where many patches share one distance and some repeat).
TEST(VisibleNeighbours, RandomSetsSelectAsThePlainScan) {
  struct Case {
    icColorSpaceSignature space;
    int patches;
    double lo, hi, step;
  };
  const Case cases[] = {{kQsaSigLab, 1, 0, 100, 0},     {kQsaSigLab, 7, 0, 100, 0},
                        {kQsaSigLab, 100, 0, 100, 0},   {kQsaSigLab, 101, 0, 100, 0},
                        {kQsaSigLab, 1617, -100, 100, 0}, {kQsaSigLab, 1617, -100, 100, 25},
                        {kQsaSigCMYK, 250, 0, 100, 0},  {kQsaSigCMYK, 1617, 0, 100, 20},
                        {kQsaSigCMYK, 5000, 0, 100, 0}, {kQsaSigRGB, 3000, 0, 255, 51}};
  std::mt19937 random(2718);
  int alone = 0;
  for (const Case& c : cases) {
    SetPtr set = RandomSet(c.space, c.patches, c.lo, c.hi, c.step, &random);
    alone += ExpectSameAsReference(set.get(), ColoursAround(set.get(), c.lo, c.hi, &random), "random set");
  }
  EXPECT_GT(alone, 150);
}

// Colours on the lattice, between two of its points and in the middle of
// its cells: whole shells of patches at one distance, where the earliest
// slot decides.
TEST(VisibleNeighbours, LatticeTiesSelectAsThePlainScan) {
  SetPtr set(QsaMeasDataNew(kQsaSigCMYK, 1296, 0));
  for (int i = 0; i < 1296; ++i) {
    const double p[10] = {20.0 * (i / 216), 20.0 * (i / 36 % 6), 20.0 * (i / 6 % 6), 20.0 * (i % 6)};
    QsaMeasDataSetPatch(set.get(), i, p);
  }
  std::vector<Colour> colours;
  for (double a : {0.0, 10.0, 40.0, 50.0, 100.0})
    for (double b : {20.0, 30.0})
      for (double k : {0.0, 10.0, 60.0}) colours.push_back({a, b, b + 40, k, 0, 0, 0, 0, 0, 0});
  // Distances that differ by less than the hit distance.
  colours.push_back({10 + 1e-8, 30 - 1e-8, 50, 70 + 2e-8, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(ExpectSameAsReference(set.get(), colours, "lattice"), 6);
}

// Patches that are not numbers, and a colour so far off that every
// distance is infinite.
TEST(VisibleNeighbours, UnusualValuesSelectAsThePlainScan) {
  std::mt19937 random(7);
  SetPtr set = RandomSet(kQsaSigLab, 300, 0, 100, 0, &random);
  const double nan = std::numeric_limits<double>::quiet_NaN(), p[10] = {nan, 50, 50};
  for (int i : {2, 64, 250}) QsaMeasDataSetPatch(set.get(), i, p);
  std::vector<Colour> colours = ColoursAround(set.get(), 0, 100, &random);
  colours.push_back({1e200, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ExpectSameAsReference(set.get(), colours, "unusual values");
}

// The printing chart both ways round: its device values (many shared
// levels) and its measured colours.
TEST(VisibleNeighbours, ThePrintingChartSelectsAsThePlainScan) {
  printer_test::Chart chart = printer_test::LoadChart();
  std::mt19937 random(39);
  std::vector<Colour> device = ColoursAround(chart.device.get(), 0, 100, &random);
  for (double level : {5.0, 15.0, 35.0, 55.0, 85.0}) device.push_back({level, level, level, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_GE(ExpectSameAsReference(chart.device.get(), device, "chart device values"), 15);
  std::vector<Colour> lab = ColoursAround(chart.lab.get(), -60, 90, &random);
  for (Colour& x : lab) x[0] = std::abs(x[0]);
  EXPECT_GE(ExpectSameAsReference(chart.lab.get(), lab, "chart colours"), 15);
}

}  // namespace
