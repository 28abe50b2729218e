// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/services/StoreLeaderboardBackend.h"

#include <thread>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/services/store/LeaderboardWorker.h"

namespace salvo {
namespace {

// Answers leaderboard reads and writes from a local store by handing each to a worker and turning
// its results into platform messages. Completions return through Scene::Post and run with the
// scene's posted work, which FinishWrites has to drive itself. Write outcomes do not reach the
// caller; they collect in a ledger that the completions share by pointer, and FinishWrites turns
// it into a list of problems.
PlatformMessage<LeaderboardPage> ToMessage(const std::string& board,
                                           const store::PageResult& result) {
    PlatformMessage<LeaderboardPage> message;
    message.isError = result.isError;
    message.errorMessage = result.errorMessage;
    message.data.board = board;
    for (const store::LeaderboardEntry& entry : result.entries)
        message.data.entries.push_back(entry);
    message.data.hasNextPage = result.hasNextPage;
    // The token stays empty: GetNextEntries rebuilds the store's cursor from the board, score,
    // sequence and limit alone.
    message.data.next = {
        result.nextPage.score, result.nextPage.sequence, result.nextPage.limit, {}};
    return message;
}

}  // namespace

// The ledger member is declared before the worker, so it already exists when the open callback
// copies the pointer. The posting callback refers to the scene itself, which therefore has to
// outlive the worker.
StoreLeaderboardBackend::StoreLeaderboardBackend(Scene& scene, const std::filesystem::path& dataDir)
    : scene_(scene),
      worker_(std::make_unique<store::LeaderboardWorker>(
          dataDir, [&scene](store::LeaderboardWorker::Task task) { scene.Post(std::move(task)); },
          [ledger = ledger_](const std::string& error) {
              ledger->openError = error;
              LogNotice(error);
          })) {}

StoreLeaderboardBackend::~StoreLeaderboardBackend() = default;

void StoreLeaderboardBackend::GetEntries(const std::string& board, int limit,
                                         LeaderboardStart start, const std::string& userId,
                                         PlatformCallback<LeaderboardPage> done) {
    auto complete = [board, done = std::move(done)](const store::PageResult& result) {
        done(ToMessage(board, result));
    };
    if (start == LeaderboardStart::Top)
        worker_->ReadTop(board, limit, std::move(complete));
    else
        worker_->ReadAroundUser(board, userId, limit, std::move(complete));
}

void StoreLeaderboardBackend::GetNextEntries(const LeaderboardPage& previous, const std::string&,
                                             PlatformCallback<LeaderboardPage> done) {
    const store::PageCursor cursor{previous.board, previous.next.score, previous.next.sequence,
                                   previous.next.limit};
    worker_->ReadNextPage(
        cursor, [board = previous.board, done = std::move(done)](const store::PageResult& result) {
            done(ToMessage(board, result));
        });
}

std::optional<std::string> StoreLeaderboardBackend::Write(const std::string& board,
                                                          const std::string& userId, int64_t score,
                                                          bool forceUpdate) {
    // A returned text means that nothing was queued and the ledger is untouched; an empty optional
    // means only that the write was handed over.
    if (board.empty()) return "StoreLeaderboardBackend::Write: the board name is empty";
    if (userId.empty()) return "StoreLeaderboardBackend::Write: no user is logged in";
    // The game does not wait for the verdict; the log and the end of the run report a failure.
    ++ledger_->pendingWrites;
    worker_->Write(board, userId, score, forceUpdate,
                   [ledger = ledger_](const store::WriteResult& result) {
                       // Counted down on failure too, since pendingWrites tracks unanswered
                       // writes; otherwise FinishWrites would wait out its whole bound after a
                       // refused one.
                       --ledger->pendingWrites;
                       if (!result.isError) return;
                       ledger->failedWrites.push_back(result.errorMessage);
                       LogNotice(result.errorMessage);
                   });
    return std::nullopt;
}

std::vector<std::string> StoreLeaderboardBackend::FinishWrites(std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // The count falls only when the posted completions run, so sleeping alone would not end the
    // wait early. A bound of zero skips the loop.
    while (ledger_->pendingWrites > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        scene_.RunPostedWork();
    }
    if (ledger_->pendingWrites == 0) {
        // Nothing is left to wait for but reads; this also delivers a late verdict on the open.
        worker_->Shutdown();
        scene_.RunPostedWork();
    }
    // An open failure stands in for the single write failures: with openError set and three failed
    // writes, one text is returned, not four.
    if (!ledger_->openError.empty()) return {ledger_->openError};
    std::vector<std::string> problems = ledger_->failedWrites;
    if (ledger_->pendingWrites > 0)
        problems.push_back(std::to_string(ledger_->pendingWrites) +
                           " score write(s) still under way when the program ended");
    return problems;
}

}  // namespace salvo
