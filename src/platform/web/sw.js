// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// Keeps the page's files so that, once loaded, it starts and plays against the computer without
// a network. Each build names its own cache: a new build's worker fills a new one and drops the
// old. Anything not listed (the connectivity probe, the server) goes to the network as always.
var VERSION = '@SALVO_PAGE_VERSION@';
var FILES = @SALVO_PAGE_FILES@;
var CACHE = 'salvo-' + VERSION;

self.addEventListener('install', function(event) {
  // The page's server asks for every file to be revalidated: what the page has just loaded
  // comes from the browser's cache at the cost of a "not modified", an older build's does not.
  event.waitUntil(caches.open(CACHE).then(function(cache) {
    return cache.addAll(FILES.map(function(file) { return new Request(file, {cache: 'no-cache'}); }));
  }).then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(name) {
      return name.indexOf('salvo-') === 0 && name !== CACHE;
    }).map(function(name) { return caches.delete(name); }));
  }).then(function() { return self.clients.claim(); }));
});

self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  var scope = new URL(self.registration.scope);
  var path = url.pathname.slice(scope.pathname.length);
  // The page itself, whatever its query (the query is the game's command line).
  if (path === '') path = 'index.html';
  if (FILES.indexOf(path) < 0) return;
  event.respondWith(caches.open(CACHE).then(function(cache) {
    return cache.match(path).then(function(kept) { return kept || fetch(request); });
  }));
});
