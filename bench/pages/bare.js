// The floor pages' only script: microphone → analyser → one read per display frame, and with
// data-paint="yes" on the body also a 220 px arc and a bar redrawn from the level every frame.
(function () {
  const state = { frames: 0, level: 0, error: '' };
  window.__bare = state;
  const paint = document.body.dataset.paint === 'yes';
  const arc = document.getElementById('arc');
  const bar = document.getElementById('bar');
  const ARC_LENGTH = 2 * Math.PI * 90 * 0.75;
  navigator.mediaDevices
    .getUserMedia({ audio: true, video: false })
    .then(async (stream) => {
      const context = new AudioContext();
      if (context.state === 'suspended') await context.resume();
      const analyser = context.createAnalyser();
      analyser.fftSize = 256;
      analyser.smoothingTimeConstant = 0.65;
      context.createMediaStreamSource(stream).connect(analyser);
      const bytes = new Uint8Array(analyser.frequencyBinCount);
      const frame = () => {
        analyser.getByteFrequencyData(bytes);
        let sum = 0;
        for (let i = 0; i < bytes.length; i++) sum += bytes[i] * bytes[i];
        const level = Math.min(100, Math.round(Math.sqrt(sum / bytes.length) / 2.55));
        state.level = level;
        state.frames++;
        if (paint) {
          arc.setAttribute('stroke-dashoffset', String(ARC_LENGTH - (level / 100) * ARC_LENGTH));
          bar.style.height = `${6 + level * 0.38}px`;
          bar.style.width = `${level * 3.6}px`;
        }
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    })
    .catch((e) => {
      state.error = String(e && e.name);
    });
})();
