#include "SaveAnalysis.h"

#include "CoreBridge.h"
#include "NumberText.h"
#include "SaveImage.h"
#include "core/ReloadControl.h"
#include "core/SaveFacts.h"

namespace vexmoor {

namespace {

LightColor colorOf(core::Light light) {
    switch (light) {
        case core::Light::Green:
            return LightColor::Green;
        case core::Light::Yellow:
            return LightColor::Yellow;
        case core::Light::Red:
            return LightColor::Red;
        case core::Light::None:
            break;
    }
    return LightColor::ButtonFace;
}

}  // namespace

void SaveAnalysis::SaveAnalyse() {
    // The facts come from the core at once; they are shown in the order the window has
    // always written them, so that the nested evaluation at the tick sees the new playing
    // time and the previous reloads.
    const core::SaveFacts facts = core::analyseSave(image_.dataBuf(), image_.dataSize());
    found_ = Found{facts.gameRecord, facts.turnAsRead};
    if (facts.gameRecord) {
        stats_.turn = facts.turn;
        view_.setText(EditField::Edit1, IntToStr(facts.turnAsRead));
        stats_.playSeconds = facts.playSeconds;
        view_.setText(EditField::Edit2, timeText(stats_.playSeconds));
        stats_.year = facts.year;
        view_.setText(EditField::Edit5, IntToStr(stats_.year));
        // Ticking the box re-evaluates the reloads at once; an error there ends the analysis.
        if (facts.edited) view_.setChecked(true);
    } else {
        // No GAME record: the previous save's turn, time and year must not stay on show.
        view_.setText(EditField::Edit1, QString());
        view_.setText(EditField::Edit2, QString());
        view_.setText(EditField::Edit5, QString());
    }

    stats_.reloads = facts.reloads;
    view_.setText(EditField::Edit3, IntToStr(stats_.reloads));
    stats_.sessionSeconds = facts.sessionSeconds;
    view_.setText(EditField::Edit4, timeText(stats_.sessionSeconds));
    stats_.reloadPercent = facts.reloadPercent;
    view_.setText(EditField::Edit9, FloatToStr(stats_.reloadPercent, regional_.decimalSeparator));

    RControl();
}

void SaveAnalysis::RControl() {
    const core::ReloadVerdict verdict = translatingCoreErrors([&] {
        const core::ReloadParameters parameters = core::parseReloadParameters(
            toUtf8(view_.text(EditField::Edit6)), toUtf8(view_.text(EditField::Edit7)),
            toUtf8(view_.text(EditField::Edit8)), toUtf8(QString(regional_.decimalSeparator)));
        return core::judgeReloads(parameters, stats_.playSeconds, stats_.reloads,
                                  view_.isChecked());
    });
    view_.setText(EditField::Edit10, IntToStr(verdict.allowance));
    const LightColor light = colorOf(verdict.light);
    view_.setLight(light);
    verdict_ = Verdict{verdict.allowance, light};
}

}  // namespace vexmoor
