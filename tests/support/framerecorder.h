// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a simulated device took in, read off its own log: every frame whole, good or bad, in
// arrival order, with the first byte the device answered; the command codes follow from the
// frames. It serves a window in this process and a program run in another alike.
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sim/ptydevice.h"

using WireFrame = std::array<uint8_t, 12>;

// One frame the device took in, and the first byte it answered (0 when nothing went out).
struct Received {
    WireFrame frame{};
    uint8_t answer = 0;
    bool operator==(const Received&) const = default;
};

class FrameRecorder {
public:
    // Listens to this device from now on: its earlier frames, and whatever another device
    // took in before, are not counted. A device plugged in anew is listened to again.
    void listen(chipsim::PtyDevice& device) {
        state_ = std::make_shared<State>();
        device.setLogger([s = state_](const std::string& line) {
            if (const std::optional<Received> r = parse(line)) {
                std::lock_guard lock(s->m);
                s->frames.push_back(*r);
            }
        });
    }

    std::vector<Received> received() const {
        std::lock_guard lock(state_->m);
        return state_->frames;
    }
    // The command code of each frame, the second byte.
    std::vector<uint8_t> codes() const {
        std::vector<uint8_t> c;
        for (const Received& r : received())
            c.push_back(r.frame[1]);
        return c;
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
    // "frame N: 3A 02 ... 0D -> 4F 4F 0D ...": a numbered frame, its 12 bytes, and what went
    // back unless the reply was lost. A frame dropped for want of its end mark is not numbered.
    static std::optional<Received> parse(const std::string& line) {
        if (line.rfind("frame ", 0) != 0 || line.size() < 7 || !std::isdigit(static_cast<unsigned char>(line[6])))
            return std::nullopt;
        const size_t colon = line.find(": ");
        if (colon == std::string::npos || line.size() < colon + 2 + 12 * 3 - 1)
            return std::nullopt;
        Received r;
        for (size_t i = 0; i < r.frame.size(); ++i)
            r.frame[i] = uint8_t(std::stoi(line.substr(colon + 2 + 3 * i, 2), nullptr, 16));
        const size_t arrow = line.find("-> ", colon);
        if (arrow != std::string::npos && line.find("(reply lost)") == std::string::npos &&
            line.size() >= arrow + 5 && std::isxdigit(static_cast<unsigned char>(line[arrow + 3])) &&
            std::isxdigit(static_cast<unsigned char>(line[arrow + 4])))
            r.answer = uint8_t(std::stoi(line.substr(arrow + 3, 2), nullptr, 16));
        return r;
    }

    struct State {
        std::mutex m;
        std::vector<Received> frames;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
