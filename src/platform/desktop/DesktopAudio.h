#pragma once

#include <map>
#include <string>

struct Mix_Chunk;

namespace salvo {

class Scene;
class AudioSource;
struct AudioClip;

// Plays the scene's audio sources with SDL2_mixer: one-shots layer on free channels, a plain
// play restarts the source's own channel. Without an audio device it logs one line and is silent.
class DesktopAudio {
public:
    DesktopAudio();
    ~DesktopAudio();
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    [[nodiscard]] bool Available() const { return open_; }
    // Drains what every source started since the last frame and plays it.
    void Update(Scene& scene);

    // A clip's file as an absolute path: relative paths are taken from the asset folder.
    [[nodiscard]] static std::string ResolveClipPath(const std::string& file);

private:
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    int OwnChannel(const AudioSource& source);

    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<const AudioSource*, int> ownChannels_;
    int nextOwnChannel_ = 0;
};

}  // namespace salvo
