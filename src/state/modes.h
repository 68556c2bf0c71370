#pragma once
// The rotation modes: how the next tagline is chosen (the sequencer) and when (the frequency).
// Inside the program they are enums; their text exists only where they are stored and where they
// are shown. A stored text the program does not know is kept as it was, so that it is shown and
// stored back unchanged, and it is none of the modes.
#include <QString>

#include <utility>

namespace pemlyn {

// Shuffle: every tagline once, in a random order kept in the database, before any comes again.
enum class Sequencer { Static, Random, Sequential, Shuffle, Unrecognised };
// None: no frequency, as the sequencer "Static" leaves it (stored as the empty text).
enum class Frequency { None, Daily, Variable, OnLoad, Demo, Unrecognised };

template <typename Kind>
struct ModeNames;

template <>
struct ModeNames<Sequencer> {
    static constexpr std::pair<Sequencer, const char*> names[] = {{Sequencer::Static, "Static"},
                                                                  {Sequencer::Random, "Random"},
                                                                  {Sequencer::Sequential, "Sequential"},
                                                                  {Sequencer::Shuffle, "Shuffle"}};
};

template <>
struct ModeNames<Frequency> {
    static constexpr std::pair<Frequency, const char*> names[] = {{Frequency::None, ""},
                                                                  {Frequency::Daily, "Daily"},
                                                                  {Frequency::Variable, "Variable"},
                                                                  {Frequency::OnLoad, "On Load"},
                                                                  {Frequency::Demo, "Demo"}};
};

template <typename Kind>
class Mode {
  public:
    // The mode the empty text stands for: no frequency, an unrecognised sequencer.
    Mode() : Mode(fromText(QString())) {}
    Mode(Kind kind) : kind_(kind) {}

    // The mode whose name is exactly `text` (letter case counts); any other text is Unrecognised
    // and kept.
    static Mode fromText(const QString& text) {
        for (const auto& [kind, name] : ModeNames<Kind>::names) {
            if (text == QLatin1String(name)) {
                return Mode(kind);
            }
        }
        Mode mode(Kind::Unrecognised);
        mode.unrecognised_ = text;
        return mode;
    }

    Kind kind() const { return kind_; }
    // The mode's name ("Random", "On Load"), or the unrecognised text as it was stored.
    QString text() const {
        for (const auto& [kind, name] : ModeNames<Kind>::names) {
            if (kind == kind_) {
                return QLatin1String(name);
            }
        }
        return unrecognised_;
    }

    bool operator==(Kind kind) const { return kind_ == kind; }
    bool operator==(const Mode&) const = default;

  private:
    Kind kind_;
    QString unrecognised_;
};

using SequencerMode = Mode<Sequencer>;
using FrequencyMode = Mode<Frequency>;

}  // namespace pemlyn
