// Pushing the shared state onto the main panel: values, dimming, axis scaling, colours.
#pragma once

int DrawCtrl();
