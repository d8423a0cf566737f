// bench/web/bare.js: the ways to show a frame from the module's memory, each timed for a few
// seconds of animation frames: frames a second, the time the main thread spends in the showing,
// and the time between animation frames. The query names the ways (ways=a,b), the rounds
// (rounds=N: each way once a round, so a change of load falls on every way alike) and the seconds
// of each run; the figures are posted to /result as JSON.
'use strict';
// Everything but Module stays inside: the module's script has global functions of its own (run).
var Module = {};
(() => {
  const WIDTH = 1280;
  const HEIGHT = 720;
  const BYTES = WIDTH * HEIGHT * 4;
  const query = new URLSearchParams(location.search);
  const seconds = Number(query.get('seconds') || 4);
  const rounds = Number(query.get('rounds') || 3);
  // Frames before a run's count starts: the first uploads and a JIT's warming-up.
  const WARM_FRAMES = 30;

  // A fresh canvas for each run: a canvas keeps the first kind of context it is asked for.
  function freshCanvas() {
    const box = document.getElementById('box');
    box.textContent = '';
    const canvas = document.createElement('canvas');
    canvas.width = WIDTH;
    canvas.height = HEIGHT;
    // A style for the canvas from the query, to try what the page around a canvas costs.
    canvas.style.cssText = query.get('style') || '';
    box.appendChild(canvas);
    return canvas;
  }

  // The heap as it is now: a module whose memory grows gets a new buffer.
  const heap = () => Module.HEAPU8;
  const heapView = (ptr) => new Uint8ClampedArray(heap().buffer, ptr, BYTES);

  // What SDL's browser backend does: copy the words into an ImageData of its own, set every
  // alpha byte to 255, put it on a 2D canvas; timed step by step.
  function sdl(canvas, attributes) {
    const ctx = canvas.getContext('2d', attributes);
    const image = ctx.createImageData(WIDTH, HEIGHT);
    const data32 = new Int32Array(image.data.buffer);
    const data8 = new Uint8Array(image.data.buffer);
    const steps = { copy: 0, alpha: 0, put: 0 };
    return {
      steps,
      show(ptr) {
        const t0 = performance.now();
        const src = ptr >> 2;
        const num = data32.length;
        data32.set(Module.HEAP32.subarray(src, src + num));
        const t1 = performance.now();
        let i = 3;
        const j = i + 4 * num;
        while (i < j) {
          data8[i] = 0xff;
          i = i + 4 | 0;
          data8[i] = 0xff;
          i = i + 4 | 0;
          data8[i] = 0xff;
          i = i + 4 | 0;
          data8[i] = 0xff;
          i = i + 4 | 0;
          data8[i] = 0xff;
          i = i + 4 | 0;
          data8[i] = 0xff;
          i = i + 4 | 0;
          data8[i] = 0xff;
          i = i + 4 | 0;
          data8[i] = 0xff;
          i = i + 4 | 0;
        }
        const t2 = performance.now();
        ctx.putImageData(image, 0, 0);
        const t3 = performance.now();
        steps.copy += t1 - t0;
        steps.alpha += t2 - t1;
        steps.put += t3 - t2;
      },
    };
  }

  // The copy alone, for words that are opaque already.
  function copy(canvas, attributes) {
    const ctx = canvas.getContext('2d', attributes);
    const image = ctx.createImageData(WIDTH, HEIGHT);
    return {
      show(ptr) {
        image.data.set(heap().subarray(ptr, ptr + BYTES));
        ctx.putImageData(image, 0, 0);
      },
    };
  }

  // An ImageData over the module's memory itself: no copy in script at all.
  function view(canvas, attributes) {
    const ctx = canvas.getContext('2d', attributes);
    let image = null;
    let buffer = null;
    return {
      show(ptr) {
        if (heap().buffer !== buffer) {
          buffer = heap().buffer;
          image = new ImageData(heapView(ptr), WIDTH, HEIGHT);
        }
        ctx.putImageData(image, 0, 0);
      },
    };
  }

  // One texture of the frame's size, drawn as one quad that covers the canvas; the frame is
  // uploaded into it from the heap each frame.
  function webgl(canvas, kind, preserve) {
    const gl = canvas.getContext(kind, {
      alpha: false, antialias: false, depth: false, stencil: false,
      preserveDrawingBuffer: preserve, premultipliedAlpha: false,
    });
    if (!gl) throw new Error(`no ${kind} context`);
    const shader = (type, text) => {
      const s = gl.createShader(type);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s));
      return s;
    };
    const program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER,
      'attribute vec2 p; varying vec2 t; void main() { t = vec2(p.x + 1.0, 1.0 - p.y) * 0.5;' +
      ' gl_Position = vec4(p, 0.0, 1.0); }'));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
      'precision mediump float; uniform sampler2D s; varying vec2 t;' +
      ' void main() { gl_FragColor = vec4(texture2D(s, t).rgb, 1.0); }'));
    gl.bindAttribLocation(program, 0, 'p');
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    for (const [name, value] of [
      [gl.TEXTURE_MIN_FILTER, gl.NEAREST], [gl.TEXTURE_MAG_FILTER, gl.NEAREST],
      [gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE], [gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE],
    ])
      gl.texParameteri(gl.TEXTURE_2D, name, value);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, WIDTH, HEIGHT, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.viewport(0, 0, WIDTH, HEIGHT);
    return {
      show(ptr) {
        if (kind === 'webgl2') {
          gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, WIDTH, HEIGHT, gl.RGBA, gl.UNSIGNED_BYTE,
            heap(), ptr);
        } else {
          gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, WIDTH, HEIGHT, gl.RGBA, gl.UNSIGNED_BYTE,
            heap().subarray(ptr, ptr + BYTES));
        }
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      },
    };
  }

  // Each way: set up on a canvas, it gives show(ptr), which puts the frame at ptr on the canvas,
  // or returns a promise when the frame is shown later.
  const opaque = { alpha: false };
  const inMemory = { willReadFrequently: true };
  const both = { alpha: false, willReadFrequently: true };
  const ways = {
    sdl: (canvas) => sdl(canvas, {}),
    sdl_opaque_cpu: (canvas) => sdl(canvas, both),
    copy: (canvas) => copy(canvas, {}),
    view: (canvas) => view(canvas, {}),
    view_opaque: (canvas) => view(canvas, opaque),
    view_cpu: (canvas) => view(canvas, inMemory),
    view_opaque_cpu: (canvas) => view(canvas, both),
    // Nothing put at all: what the animation frames alone cost the engine, with nothing to draw.
    nothing: () => ({ show() {} }),
    // One pixel put a frame: what a frame of the page costs the engine whatever the canvas shows.
    pixel(canvas) {
      const ctx = canvas.getContext('2d', both);
      const image = ctx.createImageData(1, 1);
      return {
        show(ptr) {
          image.data.set(heap().subarray(ptr, ptr + 4));
          ctx.putImageData(image, 0, 0);
        },
      };
    },
    // The view made into a bitmap off the main thread, handed to the canvas whole.
    bitmaprenderer(canvas) {
      const ctx = canvas.getContext('bitmaprenderer');
      return {
        show: (ptr) => createImageBitmap(new ImageData(heapView(ptr), WIDTH, HEIGHT))
          .then((bitmap) => ctx.transferFromImageBitmap(bitmap)),
      };
    },
    // The same bitmap drawn on a 2D canvas.
    bitmap2d(canvas) {
      const ctx = canvas.getContext('2d');
      return {
        show: (ptr) => createImageBitmap(new ImageData(heapView(ptr), WIDTH, HEIGHT))
          .then((bitmap) => {
            ctx.drawImage(bitmap, 0, 0);
            bitmap.close();
          }),
      };
    },
    webgl1: (canvas) => webgl(canvas, 'webgl', true),
    webgl1_discard: (canvas) => webgl(canvas, 'webgl', false),
    webgl2: (canvas) => webgl(canvas, 'webgl2', true),
  };

  // Runs one way for the given seconds and gives its figures.
  function measure(name, ptr) {
    return new Promise((done) => {
      let way;
      try {
        way = ways[name](freshCanvas());
      } catch (e) {
        done({ way: name, error: String(e) });
        return;
      }
      let frame = 0;
      let counted = 0;
      let begin = 0;
      let busy = 0;
      let pending = false;
      let shownLate = 0;
      const gaps = [];
      let last = 0;
      const tick = (now) => {
        if (frame === WARM_FRAMES) {
          begin = now;
          fetch('/mark', { method: 'POST', body: 'begin' });
          if (way.steps) for (const k of Object.keys(way.steps)) way.steps[k] = 0;
        }
        if (frame > WARM_FRAMES) gaps.push(now - last);
        last = now;
        if (frame >= WARM_FRAMES && now - begin >= seconds * 1000) {
          fetch('/mark', { method: 'POST', body: 'end' });
          gaps.sort((a, b) => a - b);
          const steps = {};
          if (way.steps) for (const k of Object.keys(way.steps)) steps[k] = way.steps[k] / counted;
          done({
            way: name, fps: (frame - WARM_FRAMES) * 1000 / (now - begin),
            // The frames put on the canvas in the measured seconds.
            frames: shownLate || counted,
            shown: shownLate ? shownLate * 1000 / (now - begin) : undefined,
            showMs: busy / counted, steps,
            gapMedian: gaps[gaps.length >> 1], gapP95: gaps[Math.floor(gaps.length * 0.95)],
          });
          return;
        }
        // An asynchronous way shows one frame at a time: a frame still on its way is not
        // overtaken, so what counts is how many it shows.
        if (!pending) {
          Module._draw(WIDTH, HEIGHT, frame);
          const t0 = performance.now();
          const later = way.show(ptr);
          busy += performance.now() - t0;
          if (later) {
            pending = true;
            later.then(() => {
              pending = false;
              if (frame > WARM_FRAMES) shownLate++;
            });
          }
          if (frame >= WARM_FRAMES) counted++;
        }
        frame++;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
  }

  async function start() {
    const ptr = Module._make_frame(WIDTH, HEIGHT);
    const names = (query.get('ways') || Object.keys(ways).join(',')).split(',');
    const results = [];
    for (let round = 0; round < rounds; round++)
      for (const name of names) results.push({ round, ...(await measure(name, ptr)) });
    const agent = navigator.userAgent;
    await fetch('/result', { method: 'POST', body: JSON.stringify({ agent, results }) });
    document.title = 'done';
  }
  Module.onRuntimeInitialized = () => start();
})();
