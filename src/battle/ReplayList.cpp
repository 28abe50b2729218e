// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "battle/ReplayList.h"

#include <algorithm>
#include <ctime>

#include "battle/ReplayPlayer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "presentation/ScreenController.h"
#include "rules/GameRules.h"
#include "salvo/Version.h"

namespace salvo {
namespace {

// Lists the kept games in a fixed number of rows, page by page, and starts the one chosen. Open
// reloads the entries and returns to the first page; the paging methods clamp page_ and redraw
// through ShowPage. PlayRow turns a row back into an entry with the same formula ShowPage draws
// with, so page_ and entries_ must not change without a redraw. Entries that cannot be read keep
// their row and show their error, but get no play button.
std::string Capitalised(std::string word) {
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z')
        word[0] = static_cast<char>(word[0] - 32);
    return word;
}

}  // namespace

std::string ReplayList::Describe(const store::Replay& replay) {
    const std::time_t at = static_cast<std::time_t>(replay.startedAt);
    std::tm local{};
    // Converts to the device's time zone and fills the caller's own struct instead of a shared
    // one.
    localtime_r(&at, &local);
    char date[32];
    std::strftime(date, sizeof date, "%d %b %H:%M", &local);
    const std::string level = replay.kind == "computer"
                                  ? std::string(DifficultyName(replay.difficulty))
                                  : "Online " + replay.opponentName.substr(0, 12);
    return std::string(date) + "  " + level + "  " + Capitalised(replay.result) + "  " +
           std::to_string(replay.finalScore) + "  " + std::to_string(replay.Moves()) + " moves";
}

void ReplayList::Open() {
    entries_.clear();
    page_ = 0;
    // Without a shelf the list stays empty and the screen shows the line for no games.
    if (store::ReplayShelf* shelf = scene().seams.replays) entries_ = shelf->List(kVersion);
    // Comes before the list's own screen is switched on, so that it cannot turn that off again.
    if (ScreenController::Instance) ScreenController::Instance->TurnOffAllScreens();
    if (menuBackdrop) menuBackdrop->SetActive(true);
    if (screen) screen->SetActive(true);
    ShowPage();
}

int ReplayList::PageCount() const {
    // Rounds up: 13 entries give (13 + 5) / 6 = 3 pages. An empty list still has one page, which
    // keeps the upper limit in OlderPage at 0 or more.
    return std::max(1, (static_cast<int>(entries_.size()) + kRows - 1) / kRows);
}

void ReplayList::NewerPage() {
    page_ = std::max(0, page_ - 1);
    ShowPage();
}

void ReplayList::OlderPage() {
    page_ = std::min(PageCount() - 1, page_ + 1);
    ShowPage();
}

void ReplayList::ShowPage() {
    for (int row = 0; row < kRows; ++row) {
        // Row 2 of the second page, where page_ is 1, shows entry 1 * 6 + 2 = 8.
        const std::size_t index = static_cast<std::size_t>(page_ * kRows + row);
        const bool listed = index < entries_.size();
        const bool playable = listed && entries_[index].replay.has_value();
        if (row < static_cast<int>(rowTexts.size()) && rowTexts[row]) {
            std::string line;
            if (playable)
                line = Describe(*entries_[index].replay);
            else if (listed)
                line = "Cannot be played: " + entries_[index].error.substr(0, 40);
            else if (row == 0 && entries_.empty())
                line = "No games yet: every finished game is kept here";
            rowTexts[row]->text = line;
        }
        // The scene may supply fewer buttons than rows, or leave some unset.
        if (row < static_cast<int>(playButtons.size()) && playButtons[row])
            playButtons[row]->SetActive(playable);
    }
    const int pages = PageCount();
    if (pageText)
        pageText->text =
            pages > 1 ? "Page " + std::to_string(page_ + 1) + " of " + std::to_string(pages) : "";
    if (newerButton) newerButton->SetActive(page_ > 0);
    if (olderButton) olderButton->SetActive(page_ + 1 < pages);
}

void ReplayList::PlayRow(int row) {
    const std::size_t index = static_cast<std::size_t>(page_ * kRows + row);
    // Repeats the check behind the button, as a row past the end or an unreadable entry has no
    // replay to read.
    if (index >= entries_.size() || !entries_[index].replay) return;
    ReplayPlayer* player = ReplayPlayer::Instance;
    if (!player) return;
    // Hidden only once a player is known to exist; until then a failed press leaves the list on
    // screen.
    if (screen) screen->SetActive(false);
    if (menuBackdrop) menuBackdrop->SetActive(false);
    Log("ReplayList: playing " + entries_[index].file.filename().string());
    player->Play(*entries_[index].replay);
}

}  // namespace salvo
