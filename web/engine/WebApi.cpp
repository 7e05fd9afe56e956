// The engine's interface to the page: plain C functions called through the module's
// exports. Texts go in as UTF-8 and answers come back as one JSON object, valid until the
// next call on the same engine. No exception crosses this boundary: a user error becomes
// {"error": message}.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <new>
#include <string>

#include "core/CoreError.h"
#include "core/Explode.h"
#include "core/NumberText.h"
#include "core/ReloadControl.h"
#include "core/SaveFacts.h"
#include "web/engine/JsonText.h"
#include "web/engine/WebImage.h"

namespace {

using namespace vexmoor;
using web::JsonText;

struct Engine {
    web::WebImage image;
    std::string reply;
};

const char* answer(Engine* engine, std::string json) {
    engine->reply = std::move(json);
    return engine->reply.c_str();
}

template <typename Work>
const char* answerOrError(Engine* engine, Work work) {
    try {
        return answer(engine, work());
    } catch (const core::CoreError& e) {
        return answer(engine, JsonText().add("error", e.message()).finish());
    } catch (const std::bad_alloc&) {
        return answer(engine, JsonText().add("error", "Not enough memory").finish());
    }
}

// The facts of the image and the texts the window shows for them. The turn, its year
// and the playing time come from the GAME record and stay empty without one.
std::string describe(const core::SaveFacts& facts, const char* decimalSeparator) {
    const bool game = facts.gameRecord;
    return JsonText()
        .add("gameRecord", game)
        .add("turn", facts.turnAsRead)
        .add("year", facts.year)
        .add("playSeconds", facts.playSeconds)
        .add("reloads", facts.reloads)
        .add("sessionSeconds", facts.sessionSeconds)
        .add("reloadPercent", double(facts.reloadPercent))
        .add("edited", facts.edited)
        .add("turnText", game ? core::IntToStr(facts.turnAsRead) : std::string())
        .add("yearText", game ? core::IntToStr(facts.year) : std::string())
        .add("playText", game ? core::timeText(facts.playSeconds) : std::string())
        .add("reloadsText", core::IntToStr(facts.reloads))
        .add("sessionText", core::timeText(facts.sessionSeconds))
        .add("percentText", core::FloatToStr(facts.reloadPercent, decimalSeparator))
        .finish();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE Engine* vx_create() {
    return new (std::nothrow) Engine;
}

EMSCRIPTEN_KEEPALIVE void vx_destroy(Engine* engine) {
    delete engine;
}

// The last answer of the engine.
EMSCRIPTEN_KEEPALIVE const char* vx_reply(Engine* engine) {
    return engine->reply.c_str();
}

// Where the page puts the length bytes of the file name, whose first two bytes are first
// and second (-1 where the file is shorter). Null when the file cannot be loaded; the
// reply then holds the error.
EMSCRIPTEN_KEEPALIVE std::uint8_t* vx_prepare(Engine* engine, const char* name, double length,
                                              int first, int second) {
    std::uint8_t* place = nullptr;
    answerOrError(engine, [&] {
        place = engine->image.prepare(name, length, web::isCompressedHeader(first, second));
        return std::string("{}");
    });
    return place;
}

// Makes the bytes put at vx_prepare's place the image and analyses it: the facts, and
// their texts with decimalSeparator.
EMSCRIPTEN_KEEPALIVE const char* vx_load(Engine* engine, const char* decimalSeparator) {
    return answerOrError(engine, [&] {
        engine->image.load();
        return describe(core::analyseSave(engine->image.data(), engine->image.size()),
                        decimalSeparator);
    });
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* vx_image(Engine* engine) {
    return engine->image.data();
}

EMSCRIPTEN_KEEPALIVE std::int32_t vx_image_size(Engine* engine) {
    return engine->image.size();
}

// The reload control for three parameter texts: the allowance, the light and its meaning
// in words, or the error of the first text rejected.
EMSCRIPTEN_KEEPALIVE const char* vx_judge(Engine* engine, const char* days, const char* sessions,
                                          const char* minMinutes, const char* decimalSeparator,
                                          std::int32_t playSeconds, std::int32_t reloads,
                                          int edited) {
    return answerOrError(engine, [&] {
        const core::ReloadParameters parameters =
            core::parseReloadParameters(days, sessions, minMinutes, decimalSeparator);
        const core::ReloadVerdict verdict =
            core::judgeReloads(parameters, playSeconds, reloads, edited != 0);
        return JsonText()
            .add("maxReloads", verdict.allowance)
            .add("maxReloadsText", core::IntToStr(verdict.allowance))
            .add("light", core::lightName(verdict.light))
            .add("meaning", core::lightMeaning(verdict.light, edited != 0))
            .finish();
    });
}

// Whether vexmoor report would take the three texts: each converts and days x sessions
// stays in range.
EMSCRIPTEN_KEEPALIVE const char* vx_check_parameters(Engine* engine, const char* days,
                                                     const char* sessions, const char* minMinutes,
                                                     const char* decimalSeparator) {
    return answerOrError(engine, [&] {
        const core::ReloadParameters parameters =
            core::parseReloadParameters(days, sessions, minMinutes, decimalSeparator);
        core::checkedMultiply(parameters.days, parameters.sessionsPerDay);
        return std::string("{}");
    });
}

// The decoder alone, for the benchmark.
EMSCRIPTEN_KEEPALIVE std::int32_t vx_decompress(const std::uint8_t* in, std::int32_t inSize,
                                                std::uint8_t* out, std::int32_t outCap) {
    return core::decompress(in, inSize, out, outCap);
}

}  // extern "C"
