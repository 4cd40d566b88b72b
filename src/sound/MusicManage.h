#pragma once

#include "sound/SoundBase.h"

// Plays the background music set up on its audio source.
class MusicManage : public SoundBase {};
