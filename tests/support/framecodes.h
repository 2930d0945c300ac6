// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command codes of the frames a simulated device received, in order: what a program run
// in another process sent, read off the device's own log.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sim/ptydevice.h"

class FrameCodes {
public:
    // Listens from now on; the device's earlier frames are not counted.
    void listen(chipsim::PtyDevice& device) {
        state_ = std::make_shared<State>();
        device.setLogger([s = state_](const std::string& line) {
            // "frame N: 3A 05 ..."
            const size_t colon = line.find(": ");
            if (line.rfind("frame ", 0) != 0 || colon == std::string::npos || line.size() < colon + 7)
                return;
            std::lock_guard lock(s->m);
            s->codes.push_back(uint8_t(std::stoi(line.substr(colon + 5, 2), nullptr, 16)));
        });
    }
    std::vector<uint8_t> codes() const {
        std::lock_guard lock(state_->m);
        return state_->codes;
    }

    // For a program that has ended: the codes once the device has taken in all it was sent.
    // A paced device takes its input at the line's pace, so the frames a program wrote just
    // before it ended are still on their way when it has gone; until then the last frame the
    // device has seen says nothing about the last frame sent. The bound is only a safety net.
    std::vector<uint8_t> codesOnceIdle(const chipsim::PtyDevice& device) const {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!device.idle() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_TRUE(device.idle()) << "the device never took in all it was sent";
        return codes();
    }

    // The reset frame went out after the first frame with this code, and nothing after it.
    void expectResetAfter(const chipsim::PtyDevice& device, uint8_t code) const {
        const std::vector<uint8_t> got = codesOnceIdle(device);
        const auto transfer = std::find(got.begin(), got.end(), code);
        ASSERT_NE(transfer, got.end()) << "no frame with code " << int(code);
        EXPECT_NE(std::find(transfer, got.end(), 255), got.end()) << "the reset frame after the transfer began";
        EXPECT_EQ(got.back(), 255) << "a frame after the reset";
    }

private:
    struct State {
        std::mutex m;
        std::vector<uint8_t> codes;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
