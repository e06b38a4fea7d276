'use strict';
// The version answer's values: current version, links, support contacts and the maintenance switch.
const { ok } = require('./envelope');

const DEFAULT_APP_SETTINGS = Object.freeze({
  value: 5,
  apk_link: '',
  undermaintenance: 'N',
  note: '',
  website_link: 'http://127.0.0.1:8080/',
  number: '+91 00000 00000',
  email: 'support@example.com',
});

class AppSettings {
  constructor(db) {
    this.get = db.prepare("SELECT value FROM settings WHERE key = 'app_version'");
    this.put = db.prepare(
      "INSERT INTO settings (key, value) VALUES ('app_version', ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value",
    );
  }

  current() {
    const row = this.get.get();
    return { ...DEFAULT_APP_SETTINGS, ...(row ? JSON.parse(row.value) : {}) };
  }

  update(changes) {
    const next = { ...this.current(), ...changes };
    this.put.run(JSON.stringify(next));
    return next;
  }
}

function appVersionRoute(ctx) {
  return (req, res) => ok(res, 'App version', ctx.appSettings.current());
}

module.exports = { AppSettings, DEFAULT_APP_SETTINGS, appVersionRoute };
