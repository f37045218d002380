#pragma once

#include "generator/drawpool.h"
#include "generator/generator.h"
#include "generator/seededrandom.h"
#include "generator/uniquesampler.h"

#include <cstdint>
#include <string_view>

namespace quillfen {

// The sink of both draws gets each name's two parts and their distinct
// numbers in their lists; a list without entries gives an empty part
// (number 0), as the window keeps a part empty when its panel is empty.
//   sink(std::string_view first, std::string_view last, int32 firstId, int32 lastId)

// The window's draw on seeded pools: two draws a name, the last name first,
// with replacement.
template <typename Sink>
void drawNames(SeededRandom &random, const DrawPool &first, const DrawPool &last, std::uint64_t n, Sink &&sink)
{
    const std::int32_t firstCount = first.size();
    const std::int32_t lastCount = last.size();
    std::string_view firstText;
    std::string_view lastText;
    std::int32_t firstId = 0;
    std::int32_t lastId = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::int32_t k = random.randomIndex(lastCount);
        if (lastCount > 0) {
            lastText = last.at(k - 1);
            lastId = last.distinctOf(k - 1);
        }
        const std::int32_t j = random.randomIndex(firstCount);
        if (firstCount > 0) {
            firstText = first.at(j - 1);
            firstId = first.distinctOf(j - 1);
        }
        sink(firstText, lastText, firstId, lastId);
    }
}

// How many different texts the part can make from the lists: distinct
// entries, an empty list counting as its one empty part.
inline std::uint64_t possibleNames(const DrawPool &first, const DrawPool &last, NamePart part)
{
    const std::uint64_t firsts = first.isEmpty() ? 1 : std::uint64_t(first.distinctCount());
    const std::uint64_t lasts = last.isEmpty() ? 1 : std::uint64_t(last.distinctCount());
    switch (part) {
    case NamePart::FirstAndLast:
        return firsts * lasts;
    case NamePart::FirstOnly:
        return firsts;
    case NamePart::LastOnly:
        return lasts;
    case NamePart::None:
        break;
    }
    return 0;
}

// n different names (n at most possibleNames), each of the possible ones
// equally likely, in random order: draws without replacement over the
// distinct first x last pairs. Parts never hold a space, so different pairs
// are different texts.
template <typename Sink>
void drawUniqueNames(SeededRandom &random, const DrawPool &first, const DrawPool &last, NamePart part, std::uint64_t n,
                     Sink &&sink)
{
    const std::uint64_t space = possibleNames(first, last, part);
    const std::uint64_t lasts =
        part == NamePart::FirstAndLast && !last.isEmpty() ? std::uint64_t(last.distinctCount()) : 1;
    UniqueSampler sampler(space, random);
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t pair = sampler.next();
        std::int32_t firstId = 0;
        std::int32_t lastId = 0;
        switch (part) {
        case NamePart::FirstAndLast:
            firstId = std::int32_t(pair / lasts);
            lastId = std::int32_t(pair % lasts);
            break;
        case NamePart::FirstOnly:
            firstId = std::int32_t(pair);
            break;
        case NamePart::LastOnly:
            lastId = std::int32_t(pair);
            break;
        case NamePart::None:
            return;
        }
        sink(first.isEmpty() ? std::string_view() : first.distinctAt(firstId),
             last.isEmpty() ? std::string_view() : last.distinctAt(lastId), firstId, lastId);
    }
}

} // namespace quillfen
