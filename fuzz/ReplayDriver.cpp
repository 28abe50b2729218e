// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// Drives a libFuzzer-style target without libFuzzer: every file of the corpus folder given on the
// command line, then a bounded number of byte-level mutations of them, so every build exercises
// the decoders and the sanitizers see the result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr int kMutationsPerSeed = 2000;

std::vector<std::vector<uint8_t>> ReadCorpus(const std::filesystem::path& dir) {
    std::vector<std::vector<uint8_t>> seeds;
    std::error_code error;
    // With the error code, a folder that can't be opened gives no seeds instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

// Overwrites, inserts or removes one byte, or cuts the tail, each equally likely. An empty input
// can only change by insertion. The + 1 in the ranges allows inserting at the very end and a cut
// that removes nothing.
void Mutate(std::vector<uint8_t>& input, std::mt19937& random) {
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> byte(0, 255);
    switch (kind(random)) {
        case 0:
            if (!input.empty()) input[random() % input.size()] = static_cast<uint8_t>(byte(random));
            break;
        case 1:
            input.insert(input.begin() + (input.empty() ? 0 : random() % (input.size() + 1)),
                         static_cast<uint8_t>(byte(random)));
            break;
        case 2:
            if (!input.empty()) input.erase(input.begin() + random() % input.size());
            break;
        default:
            if (!input.empty()) input.resize(random() % (input.size() + 1));
            break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::vector<uint8_t>> seeds;
    if (argc > 1) seeds = ReadCorpus(argv[1]);
    // A target whose every input sets up a whole server takes fewer, to stay a quick test.
    const int mutationsPerSeed = argc > 2 ? std::atoi(argv[2]) : kMutationsPerSeed;
    seeds.push_back({});
    std::mt19937 random(12345);
    long runs = 0;
    for (const auto& seed : seeds) {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        ++runs;
        std::vector<uint8_t> input = seed;
        for (int i = 0; i < mutationsPerSeed; ++i) {
            Mutate(input, random);
            if (input.size() > 4096) input = seed;
            LLVMFuzzerTestOneInput(input.data(), input.size());
            ++runs;
        }
    }
    std::cout << "replayed " << seeds.size() << " seeds, " << runs << " runs\n";
    return 0;
}
