// Vendor requests on the control pipe: the direct command set and the wrapper's
// commands. To-host commands transfer min(natural length, output size) bytes;
// to-module commands take the whole output buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "devlink/module_commands.h"
#include "emulator/device.h"

namespace qarn::emu {

struct ControlResult {
    std::uint32_t status = 0;        // a completion status of devlink/completion_status.h
    std::uint32_t bytes = 0;         // transferred
    std::vector<std::uint8_t> data;  // for the caller's buffer (to-host commands)
};

// The 8-byte request record, or none when the input is not 8 bytes.
std::optional<qarn::DeviceRequest> DecodeRequest(std::span<const std::uint8_t> in);

// `out` is the output buffer as the caller holds it: the data stage.
ControlResult HandleDeviceRequest(Device &device, const qarn::DeviceRequest &request,
                                  std::span<const std::uint8_t> out, std::int64_t nowNs);

}  // namespace qarn::emu
