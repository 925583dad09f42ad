/*
 * Condenses run records into figures and presents them as a table, JSON or a chart. Summarise
 * reduces the runs handed to it to one Figures row, with the win rate, its interval, tap
 * statistics and counts. PrintTable, ToJson and DrawChart only read such rows, so the numbers
 * agree between the outputs. The chart is assembled from filled boxes and text labels in a draw
 * list and rasterized at the end.
 */
#include "apps/levels/SimReport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "stage/render/DrawList.h"
#include "stage/render/Rasterizer.h"

namespace Levels {

using Game::Korrow::Sim::RunRecord;
using Game::Korrow::Sim::SolveAnswer;

// The Wilson score interval at 95 percent. Unlike the plain normal interval it keeps a width at
// the extremes: 0 wins in 10 runs gives 0 to about 0.28.
void WinInterval(int wins, int runs, double& low, double& high) {
  // Without runs nothing is known, so the interval is the whole range, and the division by n is
  // avoided.
  if (runs <= 0) {
    low = 0;
    high = 1;
    return;
  }
  constexpr double z = 1.959963984540054;
  const double n = runs, p = wins / n;
  const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
  const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
  // Rounding could push a bound slightly past 0 or 1.
  low = std::max(0.0, centre - half);
  high = std::min(1.0, centre + half);
}

Figures Summarise(std::string level, std::string policy, const std::vector<RunRecord>& runs) {
  Figures f;
  f.level = std::move(level);
  f.policy = std::move(policy);
  double sum = 0, squares = 0;
  int counted = 0;
  for (const RunRecord& run : runs) {
    // A failed run counts only as an error, so rates and means cover completed runs: 200 records
    // with 3 failures give 197 runs.
    if (!run.error.empty()) {
      if (f.errors++ == 0) f.firstError = run.error;
      continue;
    }
    ++f.runs;
    ++counted;
    sum += run.taps;
    squares += static_cast<double>(run.taps) * run.taps;
    if (run.won) ++f.wins;
    if (!run.won) ++f.lostByBarTypes[run.lostBarTypes];
    // Counted apart from `won`: a lost run with `continues` 2 is in both lostByBarTypes and
    // winsByContinues. A negative value means no win was reached.
    if (run.continues >= 0)
      ++f.winsByContinues[run.continues];
    else
      ++f.neverWon;
    // One answer is enough to mark the row as solved; runs without an answer add to none of the
    // three counts.
    if (run.solvable) {
      f.solved = true;
      if (*run.solvable == SolveAnswer::Winnable) ++f.winnable;
      if (*run.solvable == SolveAnswer::Unwinnable) ++f.unwinnable;
      if (*run.solvable == SolveAnswer::Unknown) ++f.unknown;
    }
  }
  f.winRate = f.runs > 0 ? static_cast<double>(f.wins) / f.runs : 0;
  WinInterval(f.wins, f.runs, f.low, f.high);
  if (counted > 0) {
    f.meanTaps = sum / counted;
    // The sample deviation from running sums: taps of 10 and 14 give 296 - 24 * 24 / 2 = 8,
    // divided by 1, so about 2.83. The max keeps a tiny negative rounding result away from the
    // root, and a single run gives 0.
    f.sdTaps = counted > 1 ? std::sqrt(std::max(0.0, (squares - sum * sum / counted) / (counted - 1))) : 0;
  }
  return f;
}

namespace {

std::string Percent(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", share * 100);
  return text;
}

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The map is ordered, so keys rise from left to right, as in "0:1 2:5"; no counts at all give a
// dash.
std::string Histogram(const std::map<int, int>& counts) {
  std::string text;
  for (const auto& [key, count] : counts)
    text += (text.empty() ? "" : " ") + std::to_string(key) + ":" + std::to_string(count);
  return text.empty() ? "-" : text;
}

// Text wider than the column is written whole and shifts the rest of its row. The size test also
// keeps the unsigned subtraction from wrapping round.
void Cell(std::ostream& out, const std::string& text, std::size_t width, bool left = false) {
  const std::string pad(text.size() < width ? width - text.size() : 0, ' ');
  out << (left ? text + pad : pad + text);
}

}  // namespace

void PrintTable(std::ostream& out, const std::vector<Figures>& rows, int maxContinues) {
  // The start values are the lengths of the headings "level" and "policy", so the headings fit
  // even without rows.
  std::size_t levelWidth = 5, policyWidth = 6;
  for (const Figures& f : rows) {
    levelWidth = std::max(levelWidth, f.level.size());
    policyWidth = std::max(policyWidth, f.policy.size());
  }
  // One solved row brings the three solver columns into the whole table, and rows without answers
  // show dashes there to stay aligned.
  const bool solved = std::any_of(rows.begin(), rows.end(), [](const Figures& f) { return f.solved; });
  Cell(out, "level", levelWidth, true);
  out << "  ";
  Cell(out, "policy", policyWidth, true);
  // The spacing matches the Cell widths below: "   runs" has 7 characters, "   95% interval" has
  // 15. Change heading and width together.
  out << "   runs    won   95% interval     taps (sd)";
  if (solved) out << "  winnable unwinnable unknown";
  out << "  lost with types in the full bar  wins by continues (never within " << maxContinues << ")\n";
  for (const Figures& f : rows) {
    Cell(out, f.level, levelWidth, true);
    out << "  ";
    Cell(out, f.policy, policyWidth, true);
    Cell(out, std::to_string(f.runs), 7);
    Cell(out, Percent(f.winRate), 7);
    Cell(out, Percent(f.low) + "-" + Percent(f.high), 15);
    Cell(out, Fixed(f.meanTaps) + " (" + Fixed(f.sdTaps) + ")", 14);
    if (solved) {
      // At least 1, so that a row whose runs all failed does not divide by zero.
      const double n = std::max(1, f.runs);
      Cell(out, f.solved ? Percent(f.winnable / n) : "-", 10);
      Cell(out, f.solved ? Percent(f.unwinnable / n) : "-", 11);
      Cell(out, f.solved ? Percent(f.unknown / n) : "-", 8);
    }
    out << "  ";
    Cell(out, Histogram(f.lostByBarTypes), 32, true);
    out << " " << Histogram(f.winsByContinues) << " never:" << f.neverWon;
    if (f.errors > 0) out << "  (" << f.errors << " runs failed: " << f.firstError << ")";
    out << "\n";
  }
}

namespace {

nlohmann::json FiguresJson(const Figures& f) {
  // JSON keys are strings, and the library sorts them as text, so "10" comes before "2".
  nlohmann::json lost = nlohmann::json::object(), continues = nlohmann::json::object();
  for (const auto& [types, count] : f.lostByBarTypes) lost[std::to_string(types)] = count;
  for (const auto& [needed, count] : f.winsByContinues) continues[std::to_string(needed)] = count;
  continues["never"] = f.neverWon;
  // The library reads a braced pair that starts with a string as an object member, but the two
  // bounds of winRate95 as an array of numbers.
  nlohmann::json j = {{"level", f.level},
                      {"policy", f.policy},
                      {"runs", f.runs},
                      {"wins", f.wins},
                      {"winRate", f.winRate},
                      {"winRate95", {f.low, f.high}},
                      {"taps", {{"mean", f.meanTaps}, {"sd", f.sdTaps}}},
                      {"lostByBarTypes", lost},
                      {"winsByContinues", continues},
                      {"errors", f.errors}};
  // `deals` and `firstError` are present only when there is something to tell, so readers must
  // treat both as optional.
  if (f.solved) j["deals"] = {{"winnable", f.winnable}, {"unwinnable", f.unwinnable}, {"unknown", f.unknown}};
  if (f.errors > 0) j["firstError"] = f.firstError;
  return j;
}

}  // namespace

std::string ToJson(const std::vector<Figures>& levels, const std::vector<Figures>& set, int maxContinues) {
  nlohmann::json j = {
      {"maxContinues", maxContinues}, {"levels", nlohmann::json::array()}, {"set", nlohmann::json::array()}};
  for (const Figures& f : levels) j["levels"].push_back(FiguresJson(f));
  for (const Figures& f : set) j["set"].push_back(FiguresJson(f));
  return j.dump(2) + "\n";
}

namespace {

constexpr int kChartWidth = 960, kChartHeight = 540;
// Margins in pixels; they leave a plot of 840 by 380 for axis labels, title and legend to
// surround. Y grows upwards from the bottom edge.
constexpr float kLeft = 90, kRight = 30, kBottom = 80, kTop = 80;

// Colours repeat after five policies, so the sixth looks like the first.
Stage::Color PolicyColor(std::size_t index) {
  static constexpr std::array<Stage::Color, 5> palette{{{0.25f, 0.55f, 0.95f, 1},
                                                        {0.95f, 0.55f, 0.20f, 1},
                                                        {0.30f, 0.75f, 0.40f, 1},
                                                        {0.85f, 0.30f, 0.35f, 1},
                                                        {0.65f, 0.45f, 0.85f, 1}}};
  return palette[index % palette.size()];
}

// Corners go bottom-left, top-left, top-right, bottom-right, the order draw items use, with (x0,
// y0) as the lower left.
void Box(Stage::DrawList& list, float x0, float y0, float x1, float y1, Stage::Color color) {
  Stage::DrawItem item;
  item.color = color;
  item.clip = {0, 0, static_cast<float>(list.width), static_cast<float>(list.height)};
  item.screen = {Stage::Vector2{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  list.items.push_back(std::move(item));
}

// A line as a chain of small squares: the rasterizer draws quads.
void Line(Stage::DrawList& list, float x0, float y0, float x1, float y1, float width, Stage::Color color) {
  const float length = std::hypot(x1 - x0, y1 - y0);
  const int steps = std::max(1, static_cast<int>(length / 1.5f));
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const float x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
    Box(list, x - width / 2, y - width / 2, x + width / 2, y + width / 2, color);
  }
}

// The rectangle is the space the text is aligned in by `anchor`; its size does not set the font
// size.
void Label(Stage::DrawList& list, const std::string& text, float x0, float y0, float x1, float y1, float size,
           Stage::TextAnchor anchor, Stage::Color color = {0.9f, 0.9f, 0.9f, 1}) {
  Stage::DrawItem item;
  item.kind = Stage::DrawKind::Text;
  item.text = text;
  item.fontSize = size;
  item.alignment = anchor;
  item.color = color;
  item.clip = {0, 0, static_cast<float>(list.width), static_cast<float>(list.height)};
  item.screen = {Stage::Vector2{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  list.items.push_back(std::move(item));
}

}  // namespace

Stage::RgbaImage DrawChart(const std::vector<Figures>& levels, const std::vector<std::string>& policies) {
  Stage::DrawList list;
  list.width = kChartWidth;
  list.height = kChartHeight;
  list.clearColor = {0.12f, 0.12f, 0.14f, 1};
  const float plotW = kChartWidth - kLeft - kRight, plotH = kChartHeight - kTop - kBottom;
  const Stage::Color grid{0.3f, 0.3f, 0.34f, 1};
  // Grid lines at each quarter: 25 percent lies at 80 + 95 = 175 pixels.
  for (int p = 0; p <= 100; p += 25) {
    const float y = kBottom + plotH * static_cast<float>(p) / 100;
    Box(list, kLeft, y - 0.5f, kLeft + plotW, y + 0.5f, grid);
    Label(list, std::to_string(p), 0, y - 10, kLeft - 10, y + 10, 16, Stage::TextAnchor::MiddleRight);
  }
  Label(list, "win rate in percent per level, in file order; bars: the 95 percent interval", kLeft, kChartHeight - 40,
        kLeft + plotW, kChartHeight - 10, 18, Stage::TextAnchor::MiddleLeft);

  // A level has a row for each policy, so names are gathered once, in order of first appearance.
  // Their index is the column on the chart.
  std::vector<std::string> names;
  for (const Figures& f : levels)
    if (std::find(names.begin(), names.end(), f.level) == names.end()) names.push_back(f.level);
  const std::size_t count = names.size();
  // Columns keep 4 percent of the plot free at both sides: three levels stand at 123.6, 510 and
  // 896.4. A single level goes in the middle, which also avoids dividing by zero.
  auto xOf = [&](std::size_t i) {
    return kLeft +
           (count <= 1 ? plotW / 2 : plotW * (0.04f + 0.92f * static_cast<float>(i) / static_cast<float>(count - 1)));
  };
  auto yOf = [&](double share) { return kBottom + plotH * static_cast<float>(share); };
  // Level names under the axis, as many as fit.
  const std::size_t every = std::max<std::size_t>(1, count / 12 + (count % 12 != 0 ? 1 : 0));
  // The step is the level count divided by 12 and rounded up, so there are at most twelve names:
  // 30 levels give a step of 3 and ten names.
  for (std::size_t i = 0; i < count; i += every) {
    std::string name = names[i];
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    Label(list, name, xOf(i) - 60, kBottom - 34, xOf(i) + 60, kBottom - 8, 14, Stage::TextAnchor::UpperCenter);
  }
  for (std::size_t p = 0; p < policies.size(); ++p) {
    const Stage::Color color = PolicyColor(p);
    const Stage::Color faint{color.r, color.g, color.b, 0.35f};
    float lastX = 0, lastY = 0;
    bool first = true;
    for (std::size_t i = 0; i < count; ++i) {
      const auto f = std::find_if(levels.begin(), levels.end(),
                                  [&](const Figures& g) { return g.level == names[i] && g.policy == policies[p]; });
      // A level without a row for this policy is passed over, and the line joins the points on
      // either side of it.
      if (f == levels.end()) continue;
      // Shifts the policies 6 pixels apart round the column so that their bars do not cover each
      // other: three policies stand at -6, 0 and +6.
      const float x = xOf(i) + (static_cast<float>(p) - static_cast<float>(policies.size() - 1) / 2) * 6;
      const float y = yOf(f->winRate);
      Box(list, x - 1.5f, yOf(f->low), x + 1.5f, yOf(f->high), faint);
      // Drawn before the marker, so the marker sits on top of the line's end. The first point has
      // nothing to join to.
      if (!first) Line(list, lastX, lastY, x, y, 3, color);
      Box(list, x - 5, y - 5, x + 5, y + 5, color);
      lastX = x;
      lastY = y;
      first = false;
    }
    // The legend in a row under the title.
    const float legendX = kLeft + 170 * static_cast<float>(p), legendY = kChartHeight - 66;
    Box(list, legendX, legendY, legendX + 14, legendY + 14, color);
    Label(list, policies[p], legendX + 22, legendY - 3, legendX + 165, legendY + 17, 16, Stage::TextAnchor::MiddleLeft);
  }
  return Stage::Rasterize(list);
}

}  // namespace Levels
