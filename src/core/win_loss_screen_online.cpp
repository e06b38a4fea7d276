/*
 * Shows a server ranking on the same overlay that local matches use. The local seat's entry
 * decides first between the panels: a winning place fills the win panel and returns at once.
 * Otherwise the entries are copied, unranked ones are given places after the ranked, and the
 * sorted list is dealt to the loss rows in a pattern that depends on the number of players.
 * Amounts go through AmountText in both panels.
 */
#include <algorithm>
#include <charconv>
#include <cmath>

#include <spdlog/spdlog.h>

#include "core/profile_picture.h"
#include "core/win_loss_screen.h"
#include "engine/image.h"
#include "engine/text.h"

namespace core {

std::string AmountText(double amount) {
    // The server's figure as it sent it: a whole amount without a point, any other in the
    // shortest text that reads back as the same number, never rounded.
    if (amount == std::floor(amount) && std::fabs(amount) < 1e15) {
        return std::to_string(static_cast<long long>(amount));
    }
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

void WinLossScreen::ShowLocalWinnerLosserOnline(const std::vector<OnlineRank>& entries, int local,
                                                const std::vector<PlayerUI>& panels, int count,
                                                const std::string& roomCode,
                                                const std::string& localUserName) {
    root->SetActive(true);
    root->MoveToFront();
    AnswerKeys();
    txtwinuseramount->text.clear();
    for (LosserUI& row : lossers) {
        row.txtWinamount->text.clear();
    }
    txtwinroomcode->text = "Room Code : " + roomCode;
    bool small = count == 2 || count == 3;
    // Looks for the local seat's ranked entry. First place wins at any table; second place with
    // two or three players breaks out to the loss panel, as does finding no winning entry at all.
    for (const OnlineRank& e : entries) {
        if (e.player_index != local || e.rank == 0) {
            continue;
        }
        std::string line;
        if (e.rank == 1) {
            line = small ? "You are Winner" : "1st Winner";
        } else if (e.rank == 2) {
            if (small) {
                break;
            }
            line = "2nd Winner";
        } else if (e.rank == 3) {
            line = "3rd Winner";
        } else {
            continue;
        }
        WinUI->SetActive(true);
        LossUI->SetActive(false);
        txtwinuserrank->text = line;
        txtwinuseramount->text = "You are a winner of " + AmountText(e.amount) + " credits";
        WinParticle->Play();
        return;
    }

    WinUI->SetActive(false);
    LossUI->SetActive(true);
    txtlossroomcode->text = "Room Code : " + roomCode;
    // Works on a copy because the ranks are rewritten below, while the caller's list is const.
    std::vector<OnlineRank> sorted = entries;
    // Unranked entries are numbered from count upwards, so they fall behind the ranked ones. With
    // count 4, ranks 0, 1, 0, 2 become 4, 1, 5, 2, and the order is entries 1, 3, 0, 2.
    int next = count;
    for (OnlineRank& e : sorted) {
        if (e.rank == 0) {
            e.rank = next++;
        }
    }
    // Stable, so entries that share a rank keep the server's order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const OnlineRank& a, const OnlineRank& b) { return a.rank < b.rank; });
    // Hides the row when there is no entry for it, and shows it again otherwise. The local row
    // takes its seat and name from the arguments, but its amount from the entry. A seat without a
    // panel still gets name and amount; only the picture stays.
    auto fill = [&](LosserUI& row, const OnlineRank* e, bool localRow) {
        row.Parent->SetActive(e != nullptr);
        if (e == nullptr) {
            return;
        }
        int seat = localRow ? local : e->player_index;
        row.txtName->text = localRow ? localUserName : e->name;
        row.txtWinamount->text = AmountText(e->amount);
        if (seat >= 0 && static_cast<size_t>(seat) < panels.size()) {
            const PlayerUI& panel = panels[static_cast<size_t>(seat)];
            row.ProfilePic->ShowAs(*panel.ProfilePic);
        }
    };
    // The pointers lead into sorted, which must not change from here on.
    auto entry = [&](size_t i) { return i < sorted.size() ? &sorted[i] : nullptr; };
    if (count == 3) {
        // Row 1 is left out; rows 0, 2 and 3 show the first three places.
        lossers[1].Parent->SetActive(false);
        const size_t rows[] = {0, 2, 3};
        for (size_t i = 0; i < 3; ++i) {
            if (const OnlineRank* e = entry(i)) {
                spdlog::debug("{}", e->name);
            }
            fill(lossers[rows[i]], entry(i), false);
        }
    } else if (count == 4) {
        for (size_t i = 0; i < lossers.size(); ++i) {
            fill(lossers[i], entry(i), false);
        }
    } else {
        for (const OnlineRank& e : sorted) {
            spdlog::debug("{} {}", e.name, e.rank);
        }
        lossers[1].Parent->SetActive(false);
        lossers[2].Parent->SetActive(false);
        // The first entry goes to the top row, and the second is presented as the local player in
        // the bottom row.
        fill(lossers[0], entry(0), false);
        fill(lossers[3], entry(1), true);
    }
}

}  // namespace core
