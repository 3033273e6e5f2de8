#include "text/keyword_automaton.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace tavrion::text {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// An automaton while it is built: a trie whose missing edges are then filled
// in along the failure links.
struct Builder {
    std::size_t class_count;
    std::vector<std::uint32_t> next;  // class_count entries per state, kNone when absent
    std::vector<std::vector<std::uint32_t>> outputs;

    std::uint32_t add_state() {
        next.resize(next.size() + class_count, kNone);
        outputs.emplace_back();
        return static_cast<std::uint32_t>(outputs.size() - 1);
    }
    std::uint32_t& edge(std::uint32_t state, std::size_t byte_class) {
        return next[state * class_count + byte_class];
    }
    std::uint32_t state_count() const { return static_cast<std::uint32_t>(outputs.size()); }
};

// Fills in every missing edge, breadth first: a state's failure target is
// complete before its children need it. Each state also takes over the
// outputs of its failure target.
void complete_edges(Builder& builder) {
    std::vector<std::uint32_t> failure(builder.state_count(), 0);
    std::deque<std::uint32_t> queue;
    for (std::size_t c = 0; c < builder.class_count; ++c) {
        std::uint32_t& child = builder.edge(0, c);
        if (child == kNone) {
            child = 0;
        } else {
            queue.push_back(child);
        }
    }
    while (!queue.empty()) {
        const std::uint32_t state = queue.front();
        queue.pop_front();
        const auto& inherited = builder.outputs[failure[state]];
        builder.outputs[state].insert(builder.outputs[state].end(), inherited.begin(),
                                      inherited.end());
        for (std::size_t c = 0; c < builder.class_count; ++c) {
            std::uint32_t& child = builder.edge(state, c);
            const std::uint32_t fallback = builder.edge(failure[state], c);
            if (child == kNone) {
                child = fallback;
            } else {
                failure[child] = fallback;
                queue.push_back(child);
            }
        }
    }
}

// The ignored byte leaves the matcher where it was. A reporting state gets a
// silent twin for that, so that an occurrence is reported once however many
// ignored bytes follow it.
void loop_on_ignored_byte(Builder& builder, std::size_t ignored_class) {
    const std::uint32_t original_count = builder.state_count();
    for (std::uint32_t state = 0; state < original_count; ++state) {
        if (builder.outputs[state].empty()) {
            builder.edge(state, ignored_class) = state;
            continue;
        }
        const std::uint32_t twin = builder.add_state();
        for (std::size_t c = 0; c < builder.class_count; ++c) {
            builder.edge(twin, c) = builder.edge(state, c);
        }
        builder.edge(state, ignored_class) = twin;
        builder.edge(twin, ignored_class) = twin;
    }
}

// One of the two automata of the table, built on its own.
Builder build_trie(std::span<const std::string_view> patterns, std::uint32_t first_index,
                   std::size_t class_count, const std::array<std::uint16_t, 256>& byte_class,
                   std::optional<unsigned char> ignored_byte, std::size_t& longest_pattern) {
    Builder builder{class_count, {}, {}};
    builder.add_state();  // the root
    for (std::size_t index = 0; index < patterns.size(); ++index) {
        std::uint32_t state = 0;
        std::size_t read = 0;
        for (const char c : patterns[index]) {
            const auto byte = static_cast<unsigned char>(c);
            if (ignored_byte && byte == *ignored_byte) {
                continue;  // the matcher never reads this byte in the text either
            }
            ++read;
            if (builder.edge(state, byte_class[byte]) == kNone) {
                const std::uint32_t added = builder.add_state();
                builder.edge(state, byte_class[byte]) = added;
            }
            state = builder.edge(state, byte_class[byte]);
        }
        longest_pattern = std::max(longest_pattern, read);
        if (state != 0) {
            builder.outputs[state].push_back(first_index + static_cast<std::uint32_t>(index));
        }
    }
    return builder;
}

// The pairs of states of the two automata that some text reaches, breadth
// first from the pair of roots, with their transitions (class_count entries
// per pair) and their outputs.
struct Joined {
    std::vector<std::array<std::uint32_t, 2>> pairs;
    std::vector<std::uint32_t> next;
    std::vector<std::vector<std::uint32_t>> outputs;
};

Joined join(Builder& exact, Builder& ignoring) {
    const std::size_t class_count = exact.class_count;
    Joined joined;
    std::unordered_map<std::uint64_t, std::uint32_t> index_of;
    const auto index_for = [&](std::uint32_t e, std::uint32_t g) {
        const std::uint64_t key = (static_cast<std::uint64_t>(e) << 32) | g;
        const auto [slot, added] =
            index_of.try_emplace(key, static_cast<std::uint32_t>(joined.pairs.size()));
        if (added) {
            joined.pairs.push_back({e, g});
        }
        return slot->second;
    };
    index_for(0, 0);
    for (std::size_t i = 0; i < joined.pairs.size(); ++i) {
        const auto [e, g] = joined.pairs[i];
        for (std::size_t c = 0; c < class_count; ++c) {
            const std::uint32_t target = index_for(exact.edge(e, c), ignoring.edge(g, c));
            joined.next.push_back(target);
        }
        std::vector<std::uint32_t> outputs = exact.outputs[e];
        outputs.insert(outputs.end(), ignoring.outputs[g].begin(), ignoring.outputs[g].end());
        std::ranges::sort(outputs);
        joined.outputs.push_back(std::move(outputs));
    }
    return joined;
}

std::uint64_t next_power_of_two(std::uint64_t value) {
    std::uint64_t power = 1;
    while (power < value) {
        power *= 2;
    }
    return power;
}

}  // namespace

KeywordAutomaton::KeywordAutomaton(std::span<const std::string_view> patterns,
                                   std::span<const std::string_view> patterns_ignoring_byte,
                                   unsigned char ignored_byte)
    : ignored_byte_(ignored_byte) {
    const auto give_classes = [&](std::span<const std::string_view> list) {
        for (const std::string_view pattern : list) {
            pattern_lengths_.push_back(pattern.size());
            for (const char c : pattern) {
                ByteClass& byte_class = byte_class_[static_cast<unsigned char>(c)];
                if (byte_class == 0) {
                    byte_class = static_cast<ByteClass>(class_count_++);
                }
            }
        }
    };
    give_classes(patterns);
    give_classes(patterns_ignoring_byte);
    if (byte_class_[ignored_byte_] == 0) {
        byte_class_[ignored_byte_] = static_cast<ByteClass>(class_count_++);
    }
    // Rows of a power of two: a reporting state finds its outputs with a shift.
    class_count_ = std::bit_ceil(class_count_);
    class_shift_ = static_cast<unsigned>(std::countr_zero(class_count_));

    Builder exact =
        build_trie(patterns, 0, class_count_, byte_class_, std::nullopt, longest_exact_);
    Builder ignoring =
        build_trie(patterns_ignoring_byte, static_cast<std::uint32_t>(patterns.size()),
                   class_count_, byte_class_, ignored_byte_, longest_ignoring_);
    complete_edges(exact);
    complete_edges(ignoring);
    loop_on_ignored_byte(ignoring, byte_class_[ignored_byte_]);
    const Joined joined = join(exact, ignoring);

    // Rows: the silent states in breadth-first order (the root first), then,
    // from a power of two on, the reporting ones.
    std::vector<std::uint64_t> row_of(joined.pairs.size());
    std::uint64_t next_row = 0;
    for (std::size_t state = 0; state < joined.pairs.size(); ++state) {
        if (joined.outputs[state].empty()) {
            row_of[state] = next_row;
            next_row += class_count_;
        }
    }
    const std::uint64_t threshold = next_power_of_two(next_row);
    next_row = (threshold + class_count_ - 1) / class_count_ * class_count_;
    const std::uint64_t first_reporting_row = next_row;
    output_begin_.push_back(0);
    for (std::size_t state = 0; state < joined.pairs.size(); ++state) {
        const auto& outputs = joined.outputs[state];
        if (!outputs.empty()) {
            row_of[state] = next_row;
            next_row += class_count_;
            outputs_.insert(outputs_.end(), outputs.begin(), outputs.end());
            output_begin_.push_back(static_cast<std::uint32_t>(outputs_.size()));
        }
    }
    if (next_row > std::numeric_limits<Row>::max()) {
        throw std::length_error("KeywordAutomaton: too many patterns");
    }
    first_reporting_row_ = static_cast<Row>(first_reporting_row);
    reporting_mask_ = static_cast<Row>(~(threshold - 1));
    transitions_.assign(next_row, 0);
    for (std::size_t state = 0; state < joined.pairs.size(); ++state) {
        for (std::size_t c = 0; c < class_count_; ++c) {
            transitions_[row_of[state] + c] =
                static_cast<Row>(row_of[joined.next[state * class_count_ + c]]);
        }
    }
}

KeywordAutomaton::Row KeywordAutomaton::state_at(std::string_view text, std::size_t end) const {
    // Far enough back for both automata: the exact one remembers bytes, the
    // other only bytes other than the ignored one.
    std::size_t begin = end;
    for (std::size_t kept = 0;
         begin > 0 && (end - begin < longest_exact_ || kept < longest_ignoring_); --begin) {
        if (static_cast<unsigned char>(text[begin - 1]) != ignored_byte_) {
            ++kept;
        }
    }
    Row row = 0;
    for (std::size_t at = begin; at < end; ++at) {
        row = step(row, class_of(text[at]));
    }
    return row;
}

}  // namespace tavrion::text
