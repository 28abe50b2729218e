// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// The page's side of the browser build, linked with --js-library: the immersive session
// (WebXR), sound (Web Audio) and the data folder's storage. The game calls the functions below;
// the session calls the game's exported salvo_web_xr_* functions.
mergeInto(LibraryManager.library, {
  $SalvoWeb__deps: ['$GL'],
  $SalvoWeb: {
    session: null,
    space: null,
    // The session's one layer: a framebuffer both eyes share side by side (XRWebGLLayer), or
    // a texture array both eyes fill in one pass (a projection layer, with its binding).
    layer: null,
    projection: null,
    binding: null,
    multiview: null,
    eyesFramebuffer: null,
    eyesDepth: null,
    toldPasses: false,
    // The main thread's time in the session's frames (the game's step and its GL calls), for
    // a benchmark: Module.salvoFrameMs() is the mean since the last call.
    busyMs: 0,
    busyFrames: 0,
    pointerHand: 'right',
    selects: 0,
    squeezed: 0,
    audio: null,
    buffers: {},
    voices: {},
    persistTimer: 0,

    // The game's GL names are emscripten's table ids; a headset layer's framebuffer or texture
    // is a WebGL object of the browser's, so it gets an id there once. A null framebuffer (the
    // canvas itself) is the default one, 0.
    glId: function(table, object) {
      if (!object) return 0;
      if (!object.salvoId) {
        var id = GL.getNewId(table);
        object.name = id;
        table[id] = object;
        object.salvoId = id;
      }
      return object.salvoId;
    },
    framebufferId: function(framebuffer) { return SalvoWeb.glId(GL.framebuffers, framebuffer); },

    writePose: function(heap, at, transform) {
      var p = transform.position, o = transform.orientation;
      heap[at] = p.x; heap[at + 1] = p.y; heap[at + 2] = p.z;
      heap[at + 3] = o.x; heap[at + 4] = o.y; heap[at + 5] = o.z; heap[at + 6] = o.w;
    },

    start: function() {
      if (SalvoWeb.session || !navigator.xr) return;
      var gl = GL.currentContext.GLctx;
      navigator.xr.requestSession('immersive-vr', {optionalFeatures: ['local', 'layers']})
        .then(function(session) {
          SalvoWeb.session = session;
          return gl.makeXRCompatible().then(function() {
            SalvoWeb.useLayer(session, gl);
            return session.requestReferenceSpace('local');
          }).then(function(space) {
            SalvoWeb.space = space;
            SalvoWeb.begin(session);
          });
        })
        .catch(function(error) {
          console.log('salvo: no immersive session: ' + error);
          if (SalvoWeb.session) SalvoWeb.session.end();
          SalvoWeb.session = null;
        });
    },

    // Both eyes in one pass where the browser offers a projection layer of a texture array
    // and WebGL has OVR_multiview2; else one framebuffer for both, an eye at a time.
    useLayer: function(session, gl) {
      var why = '';
      if (typeof XRWebGLBinding === 'undefined' || !XRWebGLBinding.prototype.createProjectionLayer)
        why = 'the browser offers no WebXR layers';
      else if (!gl.getExtension('OVR_multiview2'))
        why = 'WebGL offers no OVR_multiview2';
      else if (!Module['_salvo_web_xr_both_eyes']())
        why = 'the shaders for it did not build';
      if (!why) {
        try {
          var binding = new XRWebGLBinding(session, gl);
          var projection = binding.createProjectionLayer(
            {textureType: 'texture-array', depthFormat: gl.DEPTH_COMPONENT24});
          session.updateRenderState({layers: [projection]});
          SalvoWeb.binding = binding;
          SalvoWeb.projection = projection;
          SalvoWeb.multiview = gl.getExtension('OVR_multiview2');
          SalvoWeb.eyesFramebuffer = SalvoWeb.eyesFramebuffer || gl.createFramebuffer();
          if (!SalvoWeb.toldPasses) console.log('salvo: both eyes in one pass (OVR_multiview2)');
          SalvoWeb.toldPasses = true;
          return;
        } catch (error) {
          why = 'no projection layer (' + error + ')';
        }
      }
      if (!SalvoWeb.toldPasses) console.log('salvo: an eye at a time: ' + why);
      SalvoWeb.toldPasses = true;
      SalvoWeb.layer = new XRWebGLLayer(session, gl, {antialias: true});
      session.updateRenderState({baseLayer: SalvoWeb.layer});
    },

    // Attaches this frame's texture array of both eyes (and a depth array, the layer's or our
    // own) to the multiview framebuffer; returns the colour texture's id.
    attachEyes: function(gl, image) {
      var multiview = SalvoWeb.multiview;
      var width = image.viewport.width, height = image.viewport.height;
      var depth = image.depthStencilTexture;
      if (!depth) {
        var own = SalvoWeb.eyesDepth;
        if (!own || own.width !== width || own.height !== height) {
          if (own) gl.deleteTexture(own.texture);
          own = SalvoWeb.eyesDepth = {texture: gl.createTexture(), width: width, height: height};
          gl.bindTexture(gl.TEXTURE_2D_ARRAY, own.texture);
          gl.texStorage3D(gl.TEXTURE_2D_ARRAY, 1, gl.DEPTH_COMPONENT24, width, height, 2);
          gl.bindTexture(gl.TEXTURE_2D_ARRAY, null);
        }
        depth = own.texture;
      }
      gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, SalvoWeb.eyesFramebuffer);
      multiview.framebufferTextureMultiviewOVR(gl.DRAW_FRAMEBUFFER, gl.COLOR_ATTACHMENT0,
                                               image.colorTexture, 0, 0, 2);
      multiview.framebufferTextureMultiviewOVR(gl.DRAW_FRAMEBUFFER, gl.DEPTH_ATTACHMENT, depth,
                                               0, 0, 2);
      gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, null);
      return SalvoWeb.glId(GL.textures, image.colorTexture);
    },

    begin: function(session) {
      session.addEventListener('selectstart', function(event) {
        SalvoWeb.pointerHand = event.inputSource.handedness;
        SalvoWeb.selects++;
      });
      session.addEventListener('squeezestart', function() { SalvoWeb.squeezed = 1; });
      session.addEventListener('end', function() {
        SalvoWeb.session = null;
        SalvoWeb.layer = null;
        SalvoWeb.projection = null;
        SalvoWeb.binding = null;
        Module['_salvo_web_xr_ended']();
      });
      var rates = session.supportedFrameRates ? Array.from(session.supportedFrameRates) : [];
      var list = Module['_malloc'](Math.max(1, rates.length) * 4);
      HEAPF32.set(rates, list >> 2);
      Module['_salvo_web_xr_began'](list, rates.length, session.frameRate || 0);
      Module['_free'](list);
      var frame = Module['_salvo_web_xr_buffer']() >> 2;
      var onFrame = function(time, xrFrame) {
        if (!SalvoWeb.session) return;
        var began = performance.now();
        session.requestAnimationFrame(onFrame);
        var heap = HEAPF32;
        var layer = SalvoWeb.layer, projection = SalvoWeb.projection;
        var viewer = xrFrame.getViewerPose(SalvoWeb.space);
        heap.fill(0, frame, frame + 80);
        heap[frame] = SalvoWeb.framebufferId(projection ? SalvoWeb.eyesFramebuffer
                                                        : layer.framebuffer);
        if (viewer) {
          SalvoWeb.writePose(heap, frame + 7, viewer.transform);
          var count = Math.min(viewer.views.length, 2);
          heap[frame + 1] = count;
          var gl = GL.currentContext.GLctx;
          for (var i = 0; i < count; i++) {
            var view = viewer.views[i];
            var at = frame + 21 + i * 27;
            var viewport;
            if (projection) {
              var image = SalvoWeb.binding.getViewSubImage(projection, view);
              viewport = image.viewport;
              if (i === 0 && count === 2) {
                heap[frame + 75] = 1;
                heap[frame + 76] = SalvoWeb.attachEyes(gl, image);
              }
            } else {
              viewport = layer.getViewport(view);
            }
            heap[at] = viewport.x; heap[at + 1] = viewport.y;
            heap[at + 2] = viewport.width; heap[at + 3] = viewport.height;
            SalvoWeb.writePose(heap, at + 4, view.transform);
            heap.set(view.projectionMatrix, at + 11);
          }
        }
        var sources = session.inputSources;
        var pointer = null;
        for (var j = 0; j < sources.length; j++) {
          if (sources[j].targetRayMode !== 'tracked-pointer') continue;
          if (!pointer || sources[j].handedness === SalvoWeb.pointerHand) pointer = sources[j];
        }
        if (pointer) {
          var aim = xrFrame.getPose(pointer.targetRaySpace, SalvoWeb.space);
          if (aim) {
            heap[frame + 2] = 1;
            SalvoWeb.writePose(heap, frame + 14, aim.transform);
          }
        }
        heap[frame + 3] = SalvoWeb.selects;
        heap[frame + 4] = SalvoWeb.squeezed;
        SalvoWeb.selects = 0;
        SalvoWeb.squeezed = 0;
        Module['_salvo_web_xr_frame'](time);
        SalvoWeb.busyMs += performance.now() - began;
        SalvoWeb.busyFrames++;
      };
      session.requestAnimationFrame(onFrame);
    },

    pointerGamepad: function() {
      var session = SalvoWeb.session;
      if (!session) return null;
      for (var i = 0; i < session.inputSources.length; i++) {
        var source = session.inputSources[i];
        if (source.handedness === SalvoWeb.pointerHand && source.gamepad) return source.gamepad;
      }
      return null;
    },

    // The mix as on the desktop: every voice 12 dB down into a limiter that gives it back.
    context: function() {
      if (!SalvoWeb.audio) {
        var AudioContext = window.AudioContext || window.webkitAudioContext;
        if (!AudioContext) return null;
        var context = new AudioContext();
        var limiter = context.createDynamicsCompressor();
        limiter.threshold.value = -1;
        limiter.knee.value = 0;
        limiter.ratio.value = 20;
        limiter.attack.value = 0.001;
        limiter.release.value = 0.08;
        var makeUp = context.createGain();
        makeUp.gain.value = 4;
        makeUp.connect(limiter);
        limiter.connect(context.destination);
        SalvoWeb.audio = {context: context, input: makeUp};
        // Browsers start sound only after the player's first gesture.
        var resume = function() { context.resume(); };
        ['pointerdown', 'keydown', 'touchstart'].forEach(function(name) {
          window.addEventListener(name, resume, {capture: true});
        });
      }
      return SalvoWeb.audio;
    },

    // A bed heard everywhere: two channels, the right 15 ms behind round the clip's end, so
    // that it sounds wide and still loops seamlessly. Made once per clip.
    widened: function(path, buffer) {
      var key = path + '#wide';
      if (SalvoWeb.buffers[key]) return SalvoWeb.buffers[key];
      var context = SalvoWeb.audio.context;
      var wide = context.createBuffer(2, buffer.length, buffer.sampleRate);
      var source = buffer.getChannelData(0);
      var delay = Math.round(buffer.sampleRate * 0.015);
      var left = wide.getChannelData(0), right = wide.getChannelData(1);
      left.set(source);
      for (var i = 0; i < source.length; i++)
        right[i] = source[(i + source.length - delay) % source.length];
      SalvoWeb.buffers[key] = wide;
      return wide;
    },

    decoded: function(path) {
      var entry = SalvoWeb.buffers[path];
      if (entry) return entry;
      var audio = SalvoWeb.context();
      entry = SalvoWeb.buffers[path] = {buffer: null, waiting: []};
      var bytes;
      try {
        bytes = FS.readFile(path);
      } catch (error) {
        console.log('salvo: cannot load clip ' + path + ': ' + error);
        return entry;
      }
      audio.context.decodeAudioData(bytes.buffer.slice(bytes.byteOffset,
                                                      bytes.byteOffset + bytes.byteLength))
        .then(function(buffer) {
          entry.buffer = buffer;
          entry.waiting.forEach(function(play) { play(buffer); });
          entry.waiting = [];
        }, function(error) { console.log('salvo: cannot decode clip ' + path + ': ' + error); });
      return entry;
    },
  },

  // The page's "Enter VR" button starts the session: browsers grant one only to a gesture.
  salvo_web_xr_offer__deps: ['$SalvoWeb'],
  salvo_web_xr_offer: function() {
    Module['salvoFrameMs'] = function() {
      var mean = SalvoWeb.busyFrames ? SalvoWeb.busyMs / SalvoWeb.busyFrames : 0;
      SalvoWeb.busyMs = 0;
      SalvoWeb.busyFrames = 0;
      return mean;
    };
    var button = document.getElementById('enter-vr');
    if (!button) return;
    if (!navigator.xr) {
      button.textContent = 'No VR in this browser';
      return;
    }
    // The page asked before the downloads; a page without that question asks now.
    var asked = Module['salvoXrSupported'] || navigator.xr.isSessionSupported('immersive-vr');
    asked.then(function(supported) {
      if (!supported) {
        button.textContent = 'No headset found';
        return;
      }
      button.disabled = false;
      button.addEventListener('click', function() { SalvoWeb.start(); });
    });
  },

  salvo_web_xr_set_frame_rate__deps: ['$SalvoWeb'],
  salvo_web_xr_set_frame_rate: function(hertz) {
    var session = SalvoWeb.session;
    if (!session || !session.updateTargetFrameRate || !session.supportedFrameRates) return 0;
    if (Array.from(session.supportedFrameRates).indexOf(hertz) < 0) return 0;
    session.updateTargetFrameRate(hertz).catch(function(error) {
      console.log('salvo: frame rate ' + hertz + ' refused: ' + error);
    });
    return 1;
  },

  salvo_web_xr_set_foveation__deps: ['$SalvoWeb'],
  salvo_web_xr_set_foveation: function(amount) {
    var layer = SalvoWeb.layer || SalvoWeb.projection;
    if (!layer || !('fixedFoveation' in layer) || layer.fixedFoveation === null) return 0;
    layer.fixedFoveation = amount;
    return 1;
  },

  salvo_web_xr_pulse__deps: ['$SalvoWeb'],
  salvo_web_xr_pulse: function(strength, milliseconds) {
    var gamepad = SalvoWeb.pointerGamepad();
    if (!gamepad) return;
    var actuator = gamepad.hapticActuators && gamepad.hapticActuators[0];
    if (actuator && actuator.pulse) actuator.pulse(strength, milliseconds);
  },

  salvo_web_audio_play__deps: ['$SalvoWeb'],
  salvo_web_audio_play: function(pathPointer, volume, channel, loop, spread, x, y, z) {
    var audio = SalvoWeb.context();
    if (!audio) return;
    var path = UTF8ToString(pathPointer);
    var placed = spread === 1;
    var play = function(buffer) {
      var voice = audio.context.createBufferSource();
      voice.buffer = spread === 2 ? SalvoWeb.widened(path, buffer) : buffer;
      voice.loop = loop !== 0;
      var gain = audio.context.createGain();
      gain.gain.value = Math.max(0, Math.min(1, volume * 0.25));
      voice.connect(gain);
      var panner = null;
      if (placed) {
        // Where it is, not how far: the volumes stay the mix's.
        panner = audio.context.createPanner();
        panner.panningModel = 'HRTF';
        panner.distanceModel = 'linear';
        panner.rolloffFactor = 0;
        if (panner.positionX) {
          panner.positionX.value = x;
          panner.positionY.value = y;
          panner.positionZ.value = z;
        } else {
          panner.setPosition(x, y, z);
        }
        gain.connect(panner);
        panner.connect(audio.input);
        // For the page's tests: how many voices were placed in the scene.
        Module['salvoPlaced'] = (Module['salvoPlaced'] || 0) + 1;
      } else {
        gain.connect(audio.input);
      }
      voice.salvoPanner = panner;
      if (channel >= 0) {
        if (SalvoWeb.voices[channel]) SalvoWeb.voices[channel].stop();
        SalvoWeb.voices[channel] = voice;
      }
      voice.start();
      // For the page's tests: how many voices have sounded.
      Module['salvoVoices'] = (Module['salvoVoices'] || 0) + 1;
    };
    var entry = SalvoWeb.decoded(path);
    if (entry.buffer) play(entry.buffer); else entry.waiting.push(play);
  },

  salvo_web_audio_place__deps: ['$SalvoWeb'],
  salvo_web_audio_place: function(channel, x, y, z) {
    var voice = SalvoWeb.voices[channel];
    var panner = voice && voice.salvoPanner;
    if (!panner) return;
    if (panner.positionX) {
      panner.positionX.value = x;
      panner.positionY.value = y;
      panner.positionZ.value = z;
    } else {
      panner.setPosition(x, y, z);
    }
  },

  salvo_web_audio_listener__deps: ['$SalvoWeb'],
  salvo_web_audio_listener: function(x, y, z, aheadX, aheadY, aheadZ, upX, upY, upZ) {
    var audio = SalvoWeb.audio;
    if (!audio) return;
    var listener = audio.context.listener;
    var values = [x, y, z, aheadX, aheadY, aheadZ, upX, upY, upZ];
    if (listener.positionX) {
      ['positionX', 'positionY', 'positionZ', 'forwardX', 'forwardY', 'forwardZ', 'upX', 'upY',
       'upZ'].forEach(function(name, i) { listener[name].value = values[i]; });
    } else {
      listener.setPosition(x, y, z);
      listener.setOrientation(aheadX, aheadY, aheadZ, upX, upY, upZ);
    }
    // For the page's tests: where the listener faces.
    Module['salvoListener'] = values;
  },

  salvo_web_audio_stop__deps: ['$SalvoWeb'],
  salvo_web_audio_stop: function(channel) {
    var voice = SalvoWeb.voices[channel];
    if (voice) voice.stop();
    delete SalvoWeb.voices[channel];
  },

  // The game's loop has stopped (the player's Exit, or the end of an autoplay run): the page
  // says so and offers the game again, instead of a last frame that looks alive.
  salvo_web_ended__deps: ['$SalvoWeb'],
  salvo_web_ended: function(failed) {
    if (SalvoWeb.session) SalvoWeb.session.end();
    // What the game last wrote reaches the browser's storage before a new start reads it.
    FS.syncfs(false, function() {
      if (Module['salvoEnded']) Module['salvoEnded'](failed !== 0);
    });
  },

  salvo_web_persist__deps: ['$SalvoWeb'],
  salvo_web_persist: function() {
    if (SalvoWeb.persistTimer) return;
    SalvoWeb.persistTimer = setTimeout(function() {
      SalvoWeb.persistTimer = 0;
      FS.syncfs(false, function(error) {
        if (error) console.log('salvo: the scores could not be kept in the browser: ' + error);
        else if (Module['salvoPersisted']) Module['salvoPersisted']();
      });
    }, 50);
  },
});
