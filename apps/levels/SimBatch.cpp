/*
 * Plays a batch as numbered jobs and puts each record in the slot of its job number. With one job
 * PlayJobs runs in this process and its callback stores the records directly. With more,
 * RunInWorkers forks children that each play an interleaved share and send records as text lines
 * through a pipe, which the parent decodes into the same slots. The parent reads until the pipes
 * are closed and only then waits for the children.
 */
#include "apps/levels/SimBatch.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sstream>

#include "apps/levels/PlayScene.h"
#include "game/core/sim/Policies.h"

namespace Levels {
namespace {

using Game::Korrow::Sim::RunRecord;
using Game::Korrow::Sim::SolveAnswer;

std::size_t JobCount(const Batch& batch) {
  return batch.levels.size() * batch.policies.size() * static_cast<std::size_t>(batch.runs);
}

// Plays the jobs `first`, `first + stride`, … on one scene; `done(job, record)` takes each.
std::string PlayJobs(const Batch& batch, std::size_t first, std::size_t stride, const std::filesystem::path& data,
                     const std::function<void(std::size_t, const RunRecord&)>& done, double& seconds) {
  PlayScene scene(batch.content, data);
  if (!scene.error().empty() || !scene.manager()) return scene.error();
  Game::Korrow::Sim::PlayRunner runner(scene.app(), *scene.manager());
  std::vector<std::unique_ptr<Game::Korrow::Sim::Policy>> policies;
  for (const std::string& name : batch.policies) {
    std::string error;
    policies.push_back(Game::Korrow::Sim::MakePolicy(name, error));
    if (!policies.back()) return error;
  }
  const auto runs = static_cast<std::size_t>(batch.runs);
  // With no levels, policies or runs the job count is zero and the body is never entered, so the
  // divisions below cannot meet a zero.
  for (std::size_t job = first; job < JobCount(batch); job += stride) {
    // Undoes (level * policies + policy) * runs + run: with 3 policies and 10 runs, job 47 is run
    // 7 of policy 1 on level 1. The seed comes from the batch seed and the run number alone, so
    // run 7 has the same seed for each level and policy.
    const std::size_t run = job % runs, policy = job / runs % policies.size(), level = job / runs / policies.size();
    done(job, runner.Play(batch.levels[level], batch.settings, Game::Korrow::Sim::RunSeed(batch.seed, run),
                          *policies[policy]));
  }
  seconds = runner.playedSeconds();
  return {};
}

// One line a record: "job won taps lost continues solvable count id… error…".
std::string Encode(std::size_t job, const RunRecord& r) {
  std::string error = r.error;
  // A newline ends a record in the pipe, so one inside the error text would split the record in
  // two.
  for (char& c : error)
    if (c == '\n') c = ' ';
  std::ostringstream line;
  // The error comes last because it may hold spaces, and the id count before the ids tells Decode
  // where it starts. A missing solver answer is sent as -1.
  line << job << ' ' << r.won << ' ' << r.taps << ' ' << r.lostBarTypes << ' ' << r.continues << ' '
       << (r.solvable ? static_cast<int>(*r.solvable) : -1) << ' ' << r.tapped.size();
  for (const std::int32_t id : r.tapped) line << ' ' << id;
  line << ' ' << error << '\n';
  return line.str();
}

bool Decode(const std::string& line, std::size_t& job, RunRecord& r) {
  std::istringstream in(line);
  int solvable = -1;
  if (!(in >> job >> r.won >> r.taps >> r.lostBarTypes >> r.continues >> solvable)) return false;
  if (solvable >= 0) r.solvable = static_cast<SolveAnswer>(solvable);
  std::size_t count = 0;
  if (!(in >> count)) return false;
  r.tapped.resize(count);
  for (auto& id : r.tapped)
    if (!(in >> id)) return false;
  std::getline(in, r.error);
  // Drops just the separator that Encode wrote, so an error with a leading space of its own keeps
  // it.
  if (!r.error.empty() && r.error.front() == ' ') r.error.erase(0, 1);
  return true;
}

// A write to a pipe may take only part of the text or be interrupted, so it goes on from where it
// stopped. Other failures end it silently; the parent then finds too few records.
void WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

// The parent's view of one child. A pid of -1 means it was not started, an fd of -1 that there is
// no pipe left to read; `pending` holds the start of a line whose end has not arrived.
struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::string pending;
};

// Worker k of n plays jobs k, k + n, k + 2n and so on, so of 3 workers the second plays 1, 4, 7.
// If a worker cannot be started, the loop stops with an error, but those already running are still
// read and waited for.
BatchResult RunInWorkers(const Batch& batch, const std::function<void(std::size_t, std::size_t)>& progress) {
  BatchResult result;
  const std::size_t total = JobCount(batch);
  result.records.resize(total);
  std::vector<bool> have(total, false);
  std::vector<Worker> workers(static_cast<std::size_t>(batch.jobs));
  for (std::size_t k = 0; k < workers.size(); ++k) {
    int fds[2];
    if (::pipe(fds) != 0) {
      result.error = "no pipe for a worker";
      break;
    }
    // Unwritten stdio text would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    // The child must not return into the caller's code. It leaves through _exit, which skips the
    // exit handlers and static destructors it inherited from the parent.
    if (pid == 0) {
      ::close(fds[0]);
      double seconds = 0;
      const std::string error = PlayJobs(
          batch, k, workers.size(), batch.scratch / ("worker-" + std::to_string(k)),
          [&](std::size_t job, const RunRecord& record) { WriteAll(fds[1], Encode(job, record)); }, seconds);
      WriteAll(fds[1], error.empty() ? "seconds " + std::to_string(seconds) + "\n" : "error " + error + "\n");
      ::close(fds[1]);
      ::_exit(0);
    }
    ::close(fds[1]);
    // The parent has closed its write end before the next fork. A later worker would otherwise
    // inherit it and hold back the end of file on this pipe.
    if (pid < 0) {
      ::close(fds[0]);
      result.error = "no worker process could be started";
      break;
    }
    workers[k] = {pid, fds[0], {}};
  }
  std::size_t done = 0;
  // Records start with a digit, so they cannot be mistaken for the two closing lines, "seconds"
  // and "error". A slot is filled and counted once; unreadable, out-of-range and repeated records
  // are dropped.
  auto take = [&](const std::string& line) {
    if (line.starts_with("seconds ")) {
      result.playedSeconds += std::stod(line.substr(8));
      return;
    }
    if (line.starts_with("error ")) {
      if (result.error.empty()) result.error = line.substr(6);
      return;
    }
    std::size_t job = 0;
    RunRecord record;
    if (!Decode(line, job, record) || job >= total || have[job]) return;
    result.records[job] = std::move(record);
    have[job] = true;
    if (progress) progress(++done, total);
  };
  for (;;) {
    std::vector<pollfd> open;
    for (const Worker& w : workers)
      if (w.fd >= 0) open.push_back({w.fd, POLLIN, 0});
    if (open.empty()) break;
    if (::poll(open.data(), open.size(), -1) < 0 && errno != EINTR) break;
    for (Worker& w : workers) {
      if (w.fd < 0) continue;
      const auto ready = std::find_if(open.begin(), open.end(), [&](const pollfd& p) { return p.fd == w.fd; });
      // Hang-up counts as an event too: the read then returns 0 and the pipe is closed, which is
      // how the outer loop comes to its end.
      if (ready == open.end() || ready->revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(w.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(w.fd);
        w.fd = -1;
        continue;
      }
      w.pending.append(buffer, static_cast<std::size_t>(n));
      // A read can stop in the middle of a line, so only text up to a newline is taken and the
      // rest waits for the next read.
      for (std::size_t end; (end = w.pending.find('\n')) != std::string::npos;) {
        take(w.pending.substr(0, end));
        w.pending.erase(0, end + 1);
      }
    }
  }
  // Waiting comes after reading: a child blocked on a full pipe would never exit if the parent
  // waited first.
  for (const Worker& w : workers)
    if (w.pid > 0) {
      int status = 0;
      while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
  // The exit status is not looked at; a child that died early shows up as missing records.
  if (result.error.empty() && done != total)
    result.error =
        "a worker ended before its runs were done (" + std::to_string(done) + " of " + std::to_string(total) + ")";
  return result;
}

}  // namespace

BatchResult RunBatch(const Batch& batch, const std::function<void(std::size_t, std::size_t)>& progress) {
  if (batch.jobs > 1) return RunInWorkers(batch, progress);
  BatchResult result;
  const std::size_t total = JobCount(batch);
  result.records.resize(total);
  std::size_t done = 0;
  result.error = PlayJobs(
      batch, 0, 1, batch.scratch / "worker-0",
      [&](std::size_t job, const RunRecord& record) {
        result.records[job] = record;
        if (progress) progress(++done, total);
      },
      result.playedSeconds);
  return result;
}

}  // namespace Levels
