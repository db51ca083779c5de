// The song in the browser's and the system's media controls (media keys,
// the lock screen): play, pause, next and previous, and the title.
export function mediaSession(handlers) {
  const session = navigator.mediaSession;
  if (!session) return { show() {} };
  for (const [action, handler] of Object.entries(handlers)) {
    try {
      session.setActionHandler(action, handler);
    } catch (e) {
      // An action this browser does not know: its key does nothing.
    }
  }
  return {
    // The title of what is open, and whether it plays.
    show(title, playing) {
      if (typeof MediaMetadata !== 'undefined') {
        if (!session.metadata || session.metadata.title !== title) {
          session.metadata = new MediaMetadata({ title, artist: 'FM song player',
            artwork: [{ src: 'icon-192.png', sizes: '192x192', type: 'image/png' },
              { src: 'icon-512.png', sizes: '512x512', type: 'image/png' }] });
        }
      }
      session.playbackState = playing ? 'playing' : 'paused';
    },
  };
}
