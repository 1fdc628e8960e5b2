/*
 * Plays the viewer's part by clicking the ad view's buttons according to its options and the
 * view's phase. While a video plays it clicks at once; the reaction time counts only on the end
 * card.
 */
#include "src/standins/mediation/ScriptedAdViewer.h"

#include "src/standins/mediation/AdView.h"

namespace Standins::Mediation {

void ScriptedAdViewer::Watch(AdView& view) {
    switch (view.phase()) {
        case AdView::Phase::Playing:
        case AdView::Phase::PlayingAgain:
            // barClicked keeps repeated Watch calls from clicking the bar again.
            if (options_.clickDownloadBar && !view.barClicked() &&
                AdView::IsVisible(view.barButton()))
                view.barButton()->Click();
            if (options_.skipWhenAllowed && AdView::IsVisible(view.skipButton()))
                view.skipButton()->Click();
            return;
        case AdView::Phase::EndCard:
            if (view.phaseSeconds() < options_.reactionSeconds || view.offerPending()) return;
            // A play-again offer is answered first; close is pressed only when no offer is
            // visible.
            if (view.offerVisible()) {
                (options_.acceptPlayAgain ? view.acceptButton() : view.declineButton())->Click();
            } else if (AdView::IsVisible(view.closeButton())) {
                view.closeButton()->Click();
            }
            return;
        case AdView::Phase::Closed:
            return;
    }
}

}  // namespace Standins::Mediation
