// The tag picker: the next tagline by record number, sequential or random.
#include "signature/sigfiles.h"
#include "state/appcontext.h"
#include "state/csig.h"

#include <algorithm>
#include <cmath>

namespace pemlyn {

namespace {
// Below this largest record number the user is asked for more records (6, though the box says 5).
constexpr int32_t kFewRecords = 6;
// Above this many missed seeks the pick gives up.
constexpr int kMaxMisses = 30;
}  // namespace

void cSig::ChangeTag() {
    AppState& st = app_.state;
    FrmMain& form = app_.frmMain;

    if (!DBIsOpen) {
        app_.dialogs().MsgBox(QStringLiteral("A database must be open"), mb::Critical,
                              QStringLiteral("Pemlyn Critical Error"));
        return;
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

        int16_t misses = 0;
        for (;;) {
            if (misses > kMaxMisses) {
                app_.dialogs().MsgBox(QStringLiteral("Procedure ChangeTag: Stuck in a loop"),
                                      mb::Critical | mb::OkCancel, QStringLiteral("Critical Error!"));
                return;
            }
            if (st.gSequencer == Sequencer::Random) {
                app_.random().Randomize();
                const double r = app_.random().Rnd();
                // Whole part of largest * r + 1: 1 to largest. Kept inside that range should the
                // product round up to `largest` for r just below 1.
                const double drawn = std::floor(static_cast<double>(largest) * r + 1.0);
                st.gRecord =
                    static_cast<int32_t>(std::clamp(drawn, 1.0, std::max(1.0, static_cast<double>(largest))));
            } else {
                // In 64 bits: the step past the largest 32-bit number is a wrap, never an overflow.
                const int64_t next = static_cast<int64_t>(st.gRecord) + 1;
                if (next > largest) {
                    rs.MoveFirst();
                    st.gRecord = RecordNumber(rs.Value(id));
                    break;
                }
                st.gRecord = static_cast<int32_t>(next);
            }
            rs.setIndex(recordId);
            rs.Seek(QStringLiteral("="), QVariant::fromValue<qlonglong>(st.gRecord));
            if (!rs.NoMatch()) {
                break;
            }
            ++misses;
        }

        const QString picked = TrimBlanks(rs.Value(QStringLiteral("TagText")).toString());
        if (picked.size() > engine::kMaxTextSize) {
            // Only a foreign file holds one: never shown or written, since the files it would go to
            // are read back with a limit.
            app_.dialogs().MsgBox(QStringLiteral("Tagline # ") + QString::number(st.gRecord) +
                                      QStringLiteral(" is longer than 255 characters and was not used."),
                                  mb::Critical, QStringLiteral("Pemlyn Critical Error"));
            return;
        }
        Tag = picked;
        form.txtDisplay.setText(Signature + QStringLiteral("\r\n") + Tag);
    } catch (const PemlynError& e) {
        app_.dialogs().MsgBox(
            QStringLiteral("Undocumented Error in Procedure pChangeTag: ") + QString::number(e.number()),
            mb::Critical, QStringLiteral("Pemlyn Critical Error"));
    }
}

}  // namespace pemlyn
