#pragma once
// The sound's module switches: 32-bit integers used as booleans, all 1 at load. They are
// configuration items (defined with the others in main/config_item.cpp, so that a recording
// carries them); the audio reads and clears them.
// - IsSoundEnabled: sound as a whole. At 0 nearly every audio operation returns at once, and the
//   bank loads call their completion callbacks at once.
// - IsAudioStreamingEnabled, IsSpeechEnabled, IsNISAudioEnabled: streaming, speech and cut-scene
//   audio. The sound library set-up clears all three whenever it finds sound disabled.
// Main thread only.

extern int IsSoundEnabled;
extern int IsAudioStreamingEnabled;
extern int IsSpeechEnabled;
extern int IsNISAudioEnabled;
