// The tag picker: the next tagline by record number, sequential or random.
#include "signature/sigfiles.h"
#include "state/appcontext.h"
#include "state/csig.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pemlyn {

namespace {
// Below this largest record number the user is asked for more records (6, though the box says 5).
constexpr int32_t kFewRecords = 6;
}  // namespace

bool cSig::ChangeTag() {
    AppState& st = app_.state;
    FrmMain& form = app_.frmMain;

    if (!DBIsOpen) {
        app_.dialogs().MsgBox(QStringLiteral("A database must be open"), mb::Critical,
                              QStringLiteral("Pemlyn Critical Error"));
        return false;
    }
    try {
        // Hold our own reference: the timer button's handler below runs inside this pick.
        const std::shared_ptr<engine::Recordset> rsHold = TaglineRS;
        engine::Recordset& rs = engine::deref(rsHold);
        const QString recordId = QStringLiteral("RecordID");
        const QString id = QStringLiteral("ID");

        rs.setIndex(recordId);
        rs.MoveFirst();
        rs.MoveLast();
        // 32 bits, like gRecord: every record number the table can hold rotates.
        const int32_t largest = RecordNumber(rs.Value(id));

        if (largest < kFewRecords) {
            app_.dialogs().MsgBox(QStringLiteral("Please create at least 5 records"), mb::Critical,
                                  QStringLiteral("Please populate the database"));
            form.cmdTimer.press();
        }

        // Both rules pick among the records that exist, so that no gap in the numbers, however long
        // (deleted taglines, a stored number far from any record), can stop the rotation.
        rs.setIndex(recordId);
        shufflePending_.reset();
        if (st.gSequencer == Sequencer::Shuffle) {
            app_.random().Randomize();
            const engine::RandomDraw draw = [this] { return app_.random().Rnd(); };
            // The demonstration walks the coming picks in their order and uses none of them up; a
            // real pick is used up only when SaveSig writes it (TakeShufflePick).
            const bool demo = st.gFrequency == Frequency::Demo;
            const std::optional<engine::ShufflePlace> next =
                engine::ShufflePeek(engine::deref(TaglineDB), QStringLiteral("Taglines"), draw,
                                    demo ? shufflePreview_ : std::optional<engine::ShufflePlace>());
            if (!next) {
                throw PemlynError(err::NoCurrentRecord, QStringLiteral("No current record."));
            }
            shufflePreview_ = demo ? next : std::nullopt;
            rs.Seek(QStringLiteral("="), QVariant::fromValue<qlonglong>(next->id));
            if (rs.NoMatch()) {
                throw PemlynError(err::NoCurrentRecord, QStringLiteral("No current record."));
            }
            st.gRecord = RecordNumber(rs.Value(id));
            shufflePending_ = next;
        } else if (st.gSequencer == Sequencer::Random) {
            app_.random().Randomize();
            const double r = app_.random().Rnd();
            // Every record equally likely: a position from 0 to count - 1, kept inside that range
            // should the product round up to count for r just below 1.
            const long count = rs.RecordCount();
            const double drawn = std::floor(static_cast<double>(count) * r);
            rs.setAbsolutePosition(static_cast<long>(std::clamp(drawn, 0.0, static_cast<double>(count - 1))));
            st.gRecord = RecordNumber(rs.Value(id));
        } else {
            // The next number in use after the last one, or the smallest after the largest.
            const int32_t last = st.gRecord;
            rs.Seek(QStringLiteral(">"), QVariant::fromValue<qlonglong>(last));
            if (rs.NoMatch()) {
                rs.MoveFirst();
            }
            const int32_t next = RecordNumber(rs.Value(id));
            if (!rs.NoMatch() && next <= last) {
                // An index that does not lead on: the same pick would come again every time.
                app_.dialogs().MsgBox(QStringLiteral("Procedure ChangeTag: Stuck in a loop"),
                                      mb::Critical | mb::OkCancel, QStringLiteral("Critical Error!"));
                return false;
            }
            st.gRecord = next;
        }

        const QString picked = TrimBlanks(rs.Value(QStringLiteral("TagText")).toString());
        if (picked.size() > engine::kMaxTextSize) {
            // Only a foreign file holds one: never shown or written, since the files it would go to
            // are read back with a limit.
            app_.dialogs().MsgBox(QStringLiteral("Tagline # ") + QString::number(st.gRecord) +
                                      QStringLiteral(" is longer than 255 characters and was not used."),
                                  mb::Critical, QStringLiteral("Pemlyn Critical Error"));
            return false;
        }
        Tag = picked;
        form.txtDisplay.setText(Signature + QStringLiteral("\r\n") + Tag);
        if (shufflePending_) {
            shufflePendingTag_ = Tag;
        }
        return true;
    } catch (const PemlynError& e) {
        app_.dialogs().MsgBox(
            QStringLiteral("Undocumented Error in Procedure pChangeTag: ") + QString::number(e.number()),
            mb::Critical, QStringLiteral("Pemlyn Critical Error"));
        return false;
    }
}

bool cSig::TakeShufflePick() {
    shuffleTaken_.reset();
    const std::optional<engine::ShufflePlace> pending = std::exchange(shufflePending_, std::nullopt);
    // Only the pick itself: a tagline the user put into the draft instead leaves the round as it is.
    if (!pending || !TaglineDB || Tag != shufflePendingTag_) {
        return false;
    }
    const engine::RandomDraw draw = [this] { return app_.random().Rnd(); };
    if (!engine::ShuffleTake(*TaglineDB, *pending, draw)) {
        return false;
    }
    shuffleTaken_ = pending;
    return true;
}

void cSig::GiveShufflePickBack() {
    if (const std::optional<engine::ShufflePlace> taken = std::exchange(shuffleTaken_, std::nullopt);
        taken && TaglineDB) {
        try {
            engine::ShuffleGiveBack(*TaglineDB, *taken);
        } catch (const PemlynError&) {
            // The failure that made us give it back is the one the user is told about.
        }
    }
}

}  // namespace pemlyn
