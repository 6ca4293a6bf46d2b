// Sealing and opening a snapshot-sized file, and drawing the brand artwork.
#include "CalvoraHelperLib/Core/SecretFile.h"
#include "HelperBrand/BrandMark.h"

#include <benchmark/benchmark.h>

namespace {

// The key is built once as a function-local static from 32 identical bytes. Seal and open share
// it, so the open benchmark can read back what seal produced.
const platform::SymmetricKey& key()
{
    static const platform::SymmetricKey value(std::vector<std::uint8_t>(32, 7));
    return value;
}

void sealSnapshot(benchmark::State& state)
{
    // The plaintext is range(0) bytes of one repeated character.
    std::vector<std::uint8_t> plaintext(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(calvora::SecretFile::seal(plaintext, "widget-cache.json", key()));
    // Reports throughput as plaintext bytes over all iterations.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// Two sizes: 4 << 10 = 4096 bytes and 1 << 20 = 1,048,576 bytes.
BENCHMARK(sealSnapshot)->Arg(4 << 10)->Arg(1 << 20);

void openSnapshot(benchmark::State& state)
{
    std::vector<std::uint8_t> plaintext(static_cast<size_t>(state.range(0)), 'x');
    // Seals once outside the timed loop, so only open is measured; it must use the same name and
    // key as seal.
    auto sealed = calvora::SecretFile::seal(plaintext, "widget-cache.json", key()).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(calvora::SecretFile::open(sealed, "widget-cache.json", key()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(openSnapshot)->Arg(4 << 10)->Arg(1 << 20);

void menuBarGlyph(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(calvora::MenuBarGlyph{calvora::BrandMarkKind::calvora}.statusItemImage());
}
BENCHMARK(menuBarGlyph);

void brandMarkHeader(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(calvora::BrandMark{calvora::BrandMarkKind::calvora}.image(64));
}
BENCHMARK(brandMarkHeader);

} // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
