#include "platform/services/StoreLeaderboardBackend.h"

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/services/store/LeaderboardWorker.h"

namespace salvo {
namespace {

PlatformMessage<LeaderboardPage> ToMessage(const std::string& board,
                                           const store::PageResult& result) {
    PlatformMessage<LeaderboardPage> message;
    message.isError = result.isError;
    message.errorMessage = result.errorMessage;
    message.data.board = board;
    for (const store::LeaderboardEntry& entry : result.entries)
        message.data.entries.push_back({entry.rank, entry.score, PlatformUser{entry.userId}});
    message.data.hasNextPage = result.hasNextPage;
    message.data.next = {
        result.nextPage.score, result.nextPage.sequence, result.nextPage.limit, {}};
    return message;
}

}  // namespace

StoreLeaderboardBackend::StoreLeaderboardBackend(Scene& scene, const std::filesystem::path& dataDir)
    : worker_(std::make_unique<store::LeaderboardWorker>(
          dataDir, [&scene](store::LeaderboardWorker::Task task) { scene.Post(std::move(task)); },
          [](const std::string& error) { Log(error); })) {}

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
    if (board.empty()) return "StoreLeaderboardBackend::Write: the board name is empty";
    if (userId.empty()) return "StoreLeaderboardBackend::Write: no user is logged in";
    // The game does not wait for the verdict; a failed write still leaves a trace in the log.
    worker_->Write(board, userId, score, forceUpdate, [](const store::WriteResult& result) {
        if (result.isError) Log(result.errorMessage);
    });
    return std::nullopt;
}

}  // namespace salvo
