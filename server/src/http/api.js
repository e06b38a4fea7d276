'use strict';
// Builds the express application: the API, the payment page, pictures and, with --dev, the test hooks.
const express = require('express');
const { appVersionRoute } = require('./app_settings');
const { mountAccountRoutes } = require('./account_routes');
const { mountProfileRoutes } = require('./profile_routes');
const { mountWalletRoutes } = require('./wallet_routes');
const { mountDevRoutes } = require('./dev_routes');
const { mountDevMatchRoutes } = require('./dev_match_routes');
const { mountDevPushRoutes } = require('./dev_push_routes');
const { mountPaymentPage } = require('../payment/payment_page');
const { mountUpdatePackage } = require('./update_package');

function buildApi(ctx) {
  const app = express();
  app.disable('x-powered-by');
  app.set('query parser', 'simple');
  app.use((req, res, next) => {
    res.set('X-Content-Type-Options', 'nosniff');
    // The client joins its base URL (ending in "/") to paths that start with "/" (the payment
    // page address does), so repeated slashes stand for one.
    const query = req.url.indexOf('?');
    const path = query === -1 ? req.url : req.url.slice(0, query);
    if (path.includes('//')) req.url = path.replace(/\/{2,}/g, '/') + (query === -1 ? '' : req.url.slice(query));
    next();
  });
  app.use(express.urlencoded({ extended: false, limit: '64kb', parameterLimit: 100 }));

  app.get('/app_version', appVersionRoute(ctx));
  app.post('/app_version', appVersionRoute(ctx));
  mountAccountRoutes(app, ctx);
  mountProfileRoutes(app, ctx);
  mountWalletRoutes(app, ctx);
  mountPaymentPage(app, ctx);
  mountUpdatePackage(app, ctx);
  if (ctx.options.dev) {
    mountDevRoutes(app, ctx);
    mountDevMatchRoutes(app, ctx);
    mountDevPushRoutes(app, ctx);
  }

  app.use((req, res) => {
    res.status(404).json({ status: 0, message: 'Not found', data: {} });
  });
  app.use((err, req, res, next) => {
    const clientError = Number.isInteger(err.status) && err.status >= 400 && err.status < 500;
    ctx.log(`http ${req.method} ${req.path} ${clientError ? 'refused' : 'failed'}: ${err.message}`);
    if (res.headersSent) return next(err);
    res.status(clientError ? err.status : 500).json({ status: 0, message: clientError ? 'Bad request' : 'Server error', data: {} });
  });
  return app;
}

module.exports = { buildApi };
