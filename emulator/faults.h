// Injected faults: refuse a request, never complete it, complete it short or late,
// drop a connection, report another name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qarn::emu {

enum class FaultKind { Refuse, Stall, Short, Late, Drop, Name };
enum class FaultTarget { Read, Write, Ctl, PipeReset, Command };

struct FaultRule {
    FaultKind kind = FaultKind::Refuse;
    FaultTarget target = FaultTarget::Read;
    std::uint16_t command = 0;  // request code, for FaultTarget::Command
    std::uint32_t lateMs = 0;
    std::uint64_t after = 0;             // matching requests let pass first (drop: reads completed)
    std::optional<std::uint64_t> times;  // hits before the fault clears
    std::string name;                    // FaultKind::Name
};

// KIND:TARGET[:MS][,after=N][,times=K], drop[,after=N][,times=K] or name:NAME.
bool ParseFault(std::string_view text, FaultRule &rule, std::string *why);

const char *FaultKindName(FaultKind kind);

enum class RequestKind { Read, Write, Control, PipeReset };

struct RequestInfo {
    RequestKind kind;
    std::optional<std::uint16_t> command;  // of a well-formed device request
};

struct FaultHit {
    FaultKind kind;
    std::uint32_t lateMs;
};

class Faults {
  public:
    Faults() = default;
    explicit Faults(const std::vector<FaultRule> &rules);

    // Every fault counts the requests that match its target; the first one (in the
    // order given) whose turn has come hits.
    std::optional<FaultHit> OnRequest(const RequestInfo &request);
    // Asked when a connection queues a read and after each read it had completed.
    bool DropDue(std::uint64_t readsCompleted);

  private:
    struct State {
        FaultRule rule;
        std::uint64_t seen = 0;
        std::uint64_t hits = 0;
    };
    std::vector<State> faults_;
};

}  // namespace qarn::emu
